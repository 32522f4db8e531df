// The command lines of the developer aids, as argument lists that are started without a shell:
// the author's editor template split and filled in for one script line, and the call of the
// script compiler for a dropped source file. Logic only: it takes no Engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vostel {

// The placeholders of the "Editor" setting.
inline constexpr std::string_view kPlaceholderFile = "%fn%";
inline constexpr std::string_view kPlaceholderLine = "%line%";

// The arguments of a command line: blanks (spaces and tabs) separate them, a double-quoted
// stretch keeps its blanks and loses its quotes (so "" is an empty argument), and nothing else is
// special — a backslash is a Windows folder separator, not an escape. Works on Shift-JIS and UTF-8
// alike, since neither has a blank or a quote inside a character.
std::vector<std::string> command_split(std::string_view command);

// Fills in the first "%fn%" with `file` and the first "%line%" with `line`, each wherever it
// stands in the arguments, in one pass: what is put in for one placeholder is never searched for
// the other, and later occurrences stay as they are. The arguments keep their number, so a file
// name with blanks, quotes or placeholders stays one argument.
std::vector<std::string> command_fill(std::vector<std::string> args, std::string_view file,
                                      std::string_view line);

// The editor template for an editor named the usual way of $VISUAL and $EDITOR (a program,
// perhaps with options of its own), which all open a file at "+LINE".
std::string editor_template_for(std::string_view editor);

// The script compiler started for a dropped source file: the compiler is the one kept beside the
// file, and it starts in the file's folder.
struct CompilerCall {
  std::string program;            // <folder>/VostelCompile.exe
  std::vector<std::string> args;  // /f /t /d /txt /s<file>
  std::string folder;             // the file's folder, with its trailing "/"
};
CompilerCall compiler_call(std::string_view dropped_file);

}  // namespace vostel
