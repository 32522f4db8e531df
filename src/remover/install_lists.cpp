/*
 * Reads "install.env" a second time, as section lists. `open` points at the Section that receives
 * lines. A header line switches to its section and clears that section's list, a line starting
 * with "-" closes it, and any other line goes to the open section or is dropped when none is open.
 * A section still open when reading stops is reported in `unclosed`.
 */
#include "remover/install_lists.h"

#include <array>

#include "common/keyvalue.h"

namespace vostel {
namespace {

bool starts_with(std::string_view line, std::string_view head) {
  return line.substr(0, head.size()) == head;
}

}  // namespace

InstallLists read_install_lists(std::string_view file_bytes) {
  InstallLists lists;
  struct Section {
    std::string_view header;
    std::string_view name;
    std::vector<std::string>* list;
  };
  // Headers match by prefix, so "[delfiles] x" opens delfiles too; "[delfiles_user]" never matches
  // "[delfiles]", because "_" differs from "]".
  const std::array<Section, 4> sections = {
      {{"[delfiles]", "delfiles", &lists.delfiles},
       {"[delfiles_user]", "delfiles_user", &lists.delfiles_user},
       {"[ini]", "ini", &lists.ini},
       {"[reg]", "reg", &lists.reg}}};
  const Section* open = nullptr;
  const LineReader next = memory_line_reader(file_bytes);
  std::string piece;
  while (next(piece)) {
    // The line is a C string: whatever follows a zero byte is not part of it.
    std::string_view line(piece.data(),
                          piece.find('\0') == std::string::npos ? piece.size() : piece.find('\0'));
    while (!line.empty() && static_cast<uint8_t>(line.back()) <= 0x20) line.remove_suffix(1);
    // After trimming every trailing byte up to 0x20, a line of blanks is empty and is skipped
    // here.
    if (line.empty() || starts_with(line, "//") || starts_with(line, ";")) continue;
    // An "EOF" line stops reading with any section still open, which then shows up as unclosed.
    if (starts_with(line, "EOF")) break;
    const Section* opened = nullptr;
    for (const Section& s : sections) {
      // No header is a prefix of another, so at most one section matches each line.
      if (starts_with(line, s.header)) opened = &s;
    }
    if (opened) {
      opened->list->clear();
      open = opened;
    } else if (starts_with(line, "-")) {
      open = nullptr;
    } else if (open) {
      // Entries are stored as trimmed text only; they are parsed later, by their users.
      open->list->emplace_back(line);
    }
  }
  if (open) lists.unclosed = std::string(open->name);
  return lists;
}

}  // namespace vostel
