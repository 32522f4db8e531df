#include "text/engine_console.h"

namespace vostel {

void console_record(Engine&, std::string_view, bool) {}

}  // namespace vostel
