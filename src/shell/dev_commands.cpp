/*
 * Turns the developer aids' command texts into argument lists that are started without a shell.
 * command_split breaks a template such as the "Editor" setting into arguments, and command_fill
 * then puts the file and line into those arguments in place, so the inserted text can never add or
 * remove an argument. compiler_call works out the compiler's path, its arguments and its working
 * folder from the dropped file's path alone.
 */
#include "shell/dev_commands.h"

#include <array>
#include <utility>

namespace vostel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> command_split(std::string_view command) {
  std::vector<std::string> args;
  std::string current;
  // in_argument is set by a quote as well as by a character, so a quoted empty stretch still
  // counts: `a "" b` gives three arguments, "a", "" and "b".
  bool in_argument = false;
  bool quoted = false;
  for (const char c : command) {
    // The quote toggles quoting but is never copied, so `"my file".txt` becomes the one argument
    // `my file.txt`.
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;
    } else if (is_blank(c) && !quoted) {
      if (in_argument) args.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else {
      current.push_back(c);
      in_argument = true;
    }
  }
  if (in_argument) args.push_back(std::move(current));
  return args;
}

std::vector<std::string> command_fill(std::vector<std::string> args, std::string_view file,
                                      std::string_view line) {
  struct Slot {
    std::string_view placeholder;
    std::string_view text;
    bool done = false;
  };
  std::array<Slot, 2> slots = {Slot{kPlaceholderFile, file}, Slot{kPlaceholderLine, line}};
  for (std::string& arg : args) {
    // Once both placeholders are filled, the remaining arguments are left untouched.
    if (slots[0].done && slots[1].done) break;
    std::string out;
    size_t at = 0;
    while (at < arg.size()) {
      bool replaced = false;
      for (Slot& slot : slots) {
        // Both placeholders are tried at each position, and a done slot is no longer matched: with
        // file "a", the argument "%fn%:%fn%" becomes "a:%fn%".
        if (!slot.done && std::string_view(arg).substr(at).starts_with(slot.placeholder)) {
          out += slot.text;
          at += slot.placeholder.size();
          slot.done = true;
          replaced = true;
          break;
        }
      }
      if (!replaced) out.push_back(arg[at++]);
    }
    arg = std::move(out);
  }
  return args;
}

std::string editor_template_for(std::string_view editor) {
  return std::string(editor) + " +" + std::string(kPlaceholderLine) + " " +
         std::string(kPlaceholderFile);
}

CompilerCall compiler_call(std::string_view dropped_file) {
  CompilerCall call;
  // "scr/main.txt" gives folder "scr/", program "scr/VostelCompile.exe" and last argument
  // "/sscr/main.txt"; "main.txt" gives folder "./".
  const size_t slash = dropped_file.rfind('/');
  // A bare name lies in the current folder; "./" also keeps the PATH from being searched.
  call.folder = slash == std::string_view::npos ? std::string("./")
                                                : std::string(dropped_file.substr(0, slash + 1));
  call.program = call.folder + "VostelCompile.exe";
  call.args = {"/f", "/t", "/d", "/txt", "/s" + std::string(dropped_file)};
  return call;
}

}  // namespace vostel
