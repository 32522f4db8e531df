// Built-in calls written for the script tests of the graphic operations: arguments in the order a
// reader expects them, turned into the pushes (last argument first) of the assembly text.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace vostel::test {

// An argument: "@name" loads the global integer @name@GLOBAL, "ia:name" the global integer
// array @name@GLOBAL, "f:1.5" pushes a float, "\"text\"" a text, anything else is an integer.
inline std::string push_arg(const std::string& a) {
  if (a.rfind("\"", 0) == 0) return "push.s " + a;
  if (a.rfind("@", 0) == 0) return "load.i " + a + "@GLOBAL";
  if (a.rfind("f:", 0) == 0) return "push.f " + a.substr(2);
  if (a.rfind("ia:", 0) == 0) return "load.ia @" + a.substr(3) + "@GLOBAL";
  return "push.i " + a;
}

// `sysp name n` (result dropped) or, with `keep`, `sys name n`.
inline std::string call(const std::string& name, const std::vector<std::string>& args,
                        bool keep = false) {
  std::string out;
  for (auto it = args.rbegin(); it != args.rend(); ++it) out += push_arg(*it) + " | ";
  return out + (keep ? "sys " : "sysp ") + name + " " + std::to_string(args.size());
}

// `@name = value of the call`.
inline std::string set(const std::string& name, const std::string& call_text) {
  return call_text + " | stp.i @" + name + "@GLOBAL";
}

}  // namespace vostel::test
