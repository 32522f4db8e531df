// Hostile install.env files, read as the removal program reads them: as key-value file and as list
// file, with every delete pattern parsed and matched. Whatever is read must keep the line limits,
// and no accepted pattern may name anything outside the game folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "remover/delete_pattern.h"
#include "remover/install_env.h"
#include "remover/install_lists.h"

namespace {

void check_list(const std::vector<std::string>& list) {
  for (const std::string& line : list) {
    if (line.empty() || line.size() > 511) std::abort();
    if (static_cast<uint8_t>(line.back()) <= 0x20) std::abort();
    if (line.find('\0') != std::string::npos) std::abort();
    std::string why;
    const auto pattern = vostel::parse_delete_pattern(line, &why);
    if (!pattern) {
      if (why.empty()) std::abort();
      continue;
    }
    for (const std::string* part : {&pattern->folder, &pattern->name}) {
      if (*part == "." || *part == "..") std::abort();
      if (part->find('/') != std::string::npos || part->find('\0') != std::string::npos)
        std::abort();
      if (vostel::sjis_find_first(*part, '\\') != std::string::npos) std::abort();
      if (vostel::sjis_find_first(*part, ':') != std::string::npos) std::abort();
    }
    if (vostel::sjis_find_first(pattern->folder, '*') != std::string::npos ||
        vostel::sjis_find_first(pattern->folder, '?') != std::string::npos) {
      std::abort();
    }
    (void)vostel::wildcard_match(pattern->name, line);
    (void)vostel::wildcard_match(pattern->name, "save001.sav");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vostel::InstallEnv env = vostel::read_install_env(text);
  for (const std::string* value :
       {&env.titlebar, &env.inst_group, &env.instfol, &env.instreadme, &env.instreadmefl,
        &env.help_file, &env.reg_global, &env.reg_local, &env.ini_file, &env.ini_section}) {
    if (value->size() > 127) std::abort();
    (void)vostel::is_safe_component(*value);
  }
  (void)vostel::install_dialog_title(env);
  const vostel::InstallLists lists = vostel::read_install_lists(text);
  check_list(lists.delfiles);
  check_list(lists.delfiles_user);
  check_list(lists.ini);
  check_list(lists.reg);
  return 0;
}
