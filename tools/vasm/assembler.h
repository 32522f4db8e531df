// The assembler's state while it reads a source text: the body written so far, labels and the
// places that wait for them, and the header fields the directives set.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vasm/lexer.h"
#include "vasm/opcodes.h"
#include "vasm/vasm.h"

namespace vasm {

class Assembler {
 public:
  // Names written in the text are added to `names` when given.
  explicit Assembler(NameTable* names) : names_(names) {}
  Assembled run(std::string_view text);

 private:
  // A label operand whose value is known only at the end.
  struct Fixup {
    enum class Kind : uint8_t { kRelative, kEntry, kFunction };
    Kind kind = Kind::kRelative;
    size_t at = 0;     // body offset of the int32 (kRelative) or function index (kFunction)
    int64_t base = 0;  // kRelative: the offset counts from here
    std::string label;
    int line = 0;
  };
  struct FunctionEntry {
    uint32_t hash = 0;
    uint32_t offset = 0;
  };
  // A jump target: a label to resolve later, or an absolute body offset given as "@N".
  struct Target {
    std::string label;
    int64_t offset = 0;
  };

  void source_line(const SourceLine& line);
  void define_label(const std::string& label);

  // Instructions (assembler.cpp). Each returns false after reporting an error.
  bool instruction(const OpInfo& info, std::span<const Token> operands);
  bool operands(const OpInfo& info, std::span<const Token> operands);
  bool string_operand(const OpInfo& info, std::span<const Token> operands);
  bool types_operand(std::span<const Token> operands);
  bool table_operand(std::span<const Token> operands);
  bool call_operand(std::span<const Token> operands);
  bool sys_operand(std::span<const Token> operands);

  // Directives (directives.cpp).
  bool directive(std::string_view name, std::span<const Token> operands);
  bool entry_directive(std::span<const Token> operands);
  bool function_directive(std::span<const Token> operands);
  bool data_directive(std::string_view name, std::span<const Token> operands);
  bool hex_bytes(std::span<const Token> operands, std::vector<uint8_t>& out);
  bool set_once_u32(std::optional<uint32_t>& field, std::string_view name,
                    std::span<const Token> operands);
  void resolve_fixups();
  std::vector<uint8_t> module_file() const;

  // Operand helpers.
  bool expect_count(std::span<const Token> operands, size_t count);
  bool integer(const Token& token, int64_t lo, int64_t hi, int64_t& out);
  bool target(const Token& token, Target& out);
  bool jump_operand(const Token& token);
  bool fail(std::string message);

  NameTable* names_;
  int line_ = 0;
  std::vector<Diagnostic> errors_;
  std::vector<uint8_t> body_;
  std::map<std::string, uint32_t, std::less<>> labels_;
  std::vector<Fixup> fixups_;
  std::vector<FunctionEntry> functions_;

  std::optional<int32_t> entry_;
  bool entry_given_ = false;
  std::optional<uint32_t> lines_;
  bool scrambled_ = false;
  std::optional<std::string> magic_;
  std::optional<uint32_t> function_count_;
  std::optional<uint32_t> body_size_;
  std::vector<uint8_t> trailer_;
};

}  // namespace vasm
