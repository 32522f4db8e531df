#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vostel {

// Writes a 24-bit BGR picture as an 8-bit RGB PNG file (atomically). False on any failure.
bool write_png_rgb(const std::string& host_path, const FrameView& frame);

}  // namespace vostel
