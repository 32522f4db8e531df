/*
 * Reads the key-value side of "install.env" into an InstallEnv and turns its raw fields into the
 * values the callers use. read_install_env looks each key up once and keeps the file's text, cut
 * to kValueMax bytes, with an empty string for an absent key. The accessors then add the defaults,
 * or map an empty value and "-" to nullopt, so InstallEnv itself still holds what the file said.
 * is_safe_component checks a value before any caller makes it part of a host path.
 */
#include "remover/install_env.h"

#include "common/encoding.h"
#include "common/keyvalue.h"
#include "common/sjis.h"
#include "common/strformat.h"

namespace vostel {
namespace {

// Every value goes into a buffer of 128 bytes.
constexpr size_t kValueMax = 127;

// An absent key and a key with an empty value give the same empty string, so the accessors cannot
// tell them apart.
std::string value_of(const KeyValueList& list, std::string_view key) {
  const std::string* v = list.find(key);
  return v ? sjis_truncate(*v, kValueMax) : std::string();
}

// Both an empty text and "-" mean "none"; any other value, including blanks, passes through
// unchanged.
std::optional<std::string> unless_none(const std::string& value) {
  if (value.empty() || value == "-") return std::nullopt;
  return value;
}

}  // namespace

InstallEnv read_install_env(std::string_view file_bytes) {
  const KeyValueList list = read_key_values(memory_line_reader(file_bytes));
  InstallEnv env;
  env.titlebar = value_of(list, "TITLEBAR");
  env.inst_group = value_of(list, "INST_GROUP");
  env.instfol = value_of(list, "INSTFOL");
  env.instreadme = value_of(list, "INSTREADME");
  env.instreadmefl = value_of(list, "INSTREADMEFL");
  env.help_file = value_of(list, "HELP_FILE");
  env.reg_global = value_of(list, "REG_GLOBAL");
  env.reg_local = value_of(list, "REG_LOCAL");
  env.ini_file = value_of(list, "INI_FILE");
  env.ini_section = value_of(list, "INI_SECTION");
  return env;
}

std::string install_title(const InstallEnv& env) {
  return env.titlebar.empty() ? sjis("ＶＯＳＴＥＬ アプリケーション") : env.titlebar;
}

std::string install_dialog_title(const InstallEnv& env) {
  return str_printf(sjis("%s アンインストール").c_str(), install_title(env).c_str());
}

std::optional<std::string> readme_button_caption(const InstallEnv& env) {
  return unless_none(env.instreadme);
}

std::string readme_open_name(const InstallEnv& env) {
  return env.instreadmefl.empty() ? std::string("readme.txt") : env.instreadmefl;
}

std::string readme_shortcut_target(const InstallEnv& env) {
  // Unlike readme_open_name, this falls back to HELP_FILE rather than "readme.txt", and it is
  // empty when both keys are empty; menu_shortcuts uses that empty result to leave out the read-me
  // shortcut.
  return env.instreadmefl.empty() ? env.help_file : env.instreadmefl;
}

std::string readme_shortcut_label(const InstallEnv& env) {
  return env.instreadme.empty() ? sjis("お読みください") : env.instreadme;
}

std::optional<std::string> reg_global(const InstallEnv& env) { return unless_none(env.reg_global); }
std::optional<std::string> reg_local(const InstallEnv& env) { return unless_none(env.reg_local); }
std::optional<std::string> ini_file(const InstallEnv& env) { return unless_none(env.ini_file); }
std::optional<std::string> ini_section(const InstallEnv& env) {
  return unless_none(env.ini_section);
}

// Rejecting "." and ".." stops a value from naming the folder it sits in or that folder's parent.
bool is_safe_component(std::string_view value) {
  if (value.empty() || value == "." || value == "..") return false;
  // "/" and NUL are searched byte by byte, so a trail byte of either value still rejects the text,
  // as the host would split there.
  if (value.find('/') != std::string_view::npos) return false;
  if (value.find('\0') != std::string_view::npos) return false;
  // The backslash goes through sjis_find_first instead, so a 0x5C trail byte inside a double-byte
  // character does not count as a separator.
  return sjis_find_first(value, '\\') == std::string_view::npos;
}

}  // namespace vostel
