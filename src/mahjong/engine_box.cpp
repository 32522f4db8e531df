/*
 * Shows the plain box's text through the engine's information box.
 */
#include "mahjong/engine_box.h"

#include "script/report.h"

namespace vostel {

void EnginePlainBox::show(std::string_view text) { info_box(engine_, text); }

}  // namespace vostel
