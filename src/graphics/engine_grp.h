// What the graphic built-ins share on the engine side: finding a page a script names (reporting
// it with the built-in's own text when there is none) and reporting what an operation changed.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/page.h"

namespace vostel {

struct Engine;

// The live page of that handle; nullptr after reporting `message` (UTF-8) when there is none.
Page* grp_live_page(Engine& engine, int32_t handle, const char* message);
// The page's alpha page, or nullptr.
Page* grp_alpha_page(Engine& engine, const Page& page);
// Reports `message` (UTF-8) as the script's error.
void grp_report(Engine& engine, const char* message);
// The rectangle of the page changed, when there is one.
void grp_changed(Engine& engine, const Page& page, const std::optional<PageRect>& r);

}  // namespace vostel
