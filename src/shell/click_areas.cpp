#include "shell/click_areas.h"

namespace vostel {

void click_areas_set_aside(Engine&) {}
void click_areas_put_back(Engine&) {}
void click_areas_drop_set_aside(Engine&) {}

}  // namespace vostel
