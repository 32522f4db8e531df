// "install.env" read as a list file: sections "[delfiles]", "[delfiles_user]", "[ini]" and "[reg]"
// opened by their header line and closed by a line beginning with "-", each holding one entry a
// line. Lines are read in pieces of at most 511 bytes, as the program's line buffer reads them,
// and lose their trailing blanks and control bytes; empty lines and lines beginning with "//" or
// ";" are skipped, and a line beginning with "EOF" ends the list. Reopening a section starts its
// list afresh.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vostel {

struct InstallLists {
  std::vector<std::string> delfiles;       // patterns deleted with the game
  std::vector<std::string> delfiles_user;  // patterns deleted when the user asks for it (saves)
  std::vector<std::string> ini;            // collected, not used
  std::vector<std::string> reg;            // collected, not used
  // The name of a section still open at the end ("delfiles", …): the file is then unusable.
  std::string unclosed;
};

InstallLists read_install_lists(std::string_view file_bytes);

}  // namespace vostel
