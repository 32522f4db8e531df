// The module assembler and disassembler: script modules written as text (tools/vasm/SYNTAX.md)
// and turned into module files, and module files turned back into that text. Tests build their
// script fixtures with it, so the disassembler's text assembles back to the very same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vasm {

struct Diagnostic {
  int line = 0;  // 1-based line of the source text
  std::string message;
};

struct Assembled {
  bool ok = false;
  std::vector<uint8_t> bytes;  // the module file; empty when !ok
  std::vector<Diagnostic> errors;
};

struct Disassembled {
  bool ok = false;
  std::string text;
  std::string error;  // why the file is not a module, when !ok
};

// Names for the hashes a module stores, so the disassembler can print them. Full names are
// functions and variables as written ("$main@GLOBAL", "_x"); built-ins are known by their short
// name ("load_library" stands for "$load_library@VOSTEL_INTER"). Names are UTF-8; they are hashed
// in CP932 as the engine does.
class NameTable {
 public:
  // False (and nothing added) when the name cannot be written as an operand or is not in CP932.
  // The first name added for a hash stays.
  bool add(std::string_view full_name);
  bool add_builtin(std::string_view short_name);
  // Adds a list of names, one a line, ';' starting a comment: a line whose name starts with a
  // sigil ($ # @ % _) is a full name, any other a built-in's short name. Returns the 1-based
  // lines whose name was refused.
  std::vector<int> add_list(std::string_view text);
  void merge(const NameTable& other);

  const std::string* full_name(uint32_t hash) const;
  const std::string* builtin(uint32_t hash) const;
  bool empty() const { return full_.empty() && builtins_.empty(); }

 private:
  std::map<uint32_t, std::string> full_;
  std::map<uint32_t, std::string> builtins_;
};

// The hash of a name written in UTF-8 (converted to CP932 first); nullopt when it is not in CP932.
std::optional<uint32_t> hash_of(std::string_view utf8_name);
// The hash a built-in is called by: that of "$" + short name + "@VOSTEL_INTER".
std::optional<uint32_t> builtin_hash(std::string_view short_name);

Assembled assemble(std::string_view text);

// Every function, variable and built-in name written in a source text (hash forms excepted).
NameTable collect_names(std::string_view text);

Disassembled disassemble(std::span<const uint8_t> module, const NameTable* names = nullptr);

}  // namespace vasm
