// The mahjong engine shows a plain message box (OK only, no icon) in one place: a yaku name that
// the name table lacks. It knows nothing of the engine around it, so the box goes through this
// door; the script interface passes one that shows the box through the engine's reports.
#pragma once

#include <string_view>

namespace vostel {

class PlainBox {
 public:
  virtual ~PlainBox() = default;
  // `text` is Shift-JIS, like every text inside the engine.
  virtual void show(std::string_view text) = 0;
};

}  // namespace vostel
