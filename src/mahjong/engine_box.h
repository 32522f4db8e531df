// The mahjong engine's plain box, shown through the engine's reports: the door that the script
// interface hands to yaku_number.
#pragma once

#include <string_view>

#include "mahjong/plain_box.h"

namespace vostel {

struct Engine;

class EnginePlainBox final : public PlainBox {
 public:
  explicit EnginePlainBox(Engine& engine) : engine_(engine) {}
  // No icon and OK only; the text is shown as it stands, never read as a format.
  void show(std::string_view text) override;

 private:
  Engine& engine_;
};

}  // namespace vostel
