// The start of a shell script that runs programs on an X server of their own: the server picks
// a free display itself and names it once it takes connections, so runs side by side never share
// or race for one. The script's $4 is a scratch folder (the display's number and the server's
// log go there); the script exits with 98 when the server does not start, and the server is
// stopped whenever the script ends. DISPLAY is set for what follows.
#pragma once

#include <string>

namespace vostel::test {

inline std::string xvfb_script_start(const std::string& screen) {
  return "Xvfb -displayfd 3 -nolisten tcp -screen 0 " + screen +
         " 3>\"$4/display\" 2>\"$4/xvfb.log\" &\n"
         "xpid=$!\n"
         "trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null' EXIT\n"
         "for i in $(seq 400); do\n"
         "  [ -s \"$4/display\" ] && break\n"
         "  kill -0 $xpid 2>/dev/null || exit 98\n"
         "  sleep 0.05\n"
         "done\n"
         "[ -s \"$4/display\" ] || exit 98\n"
         "export DISPLAY=:$(head -n 1 \"$4/display\")\n";
}

}  // namespace vostel::test
