/*
 * Assembles script text into a module in one pass, with label fix-ups at the end. run splits the
 * text into lines, and lex_line turns each line into a label and tokens. source_line defines the
 * label at the current body offset and passes the rest to directive or instruction; an instruction
 * appends a 16-bit opcode and its encoded operands to body_. A jump to a label leaves a zero
 * placeholder and a fixup, which resolve_fixups fills after the last line. Every error is kept
 * with its line in errors_; module_file builds bytes only when there are none, and collect_names
 * reruns the pass with a NameTable to record the names used.
 */
#include "vasm/assembler.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/byte_reader.h"
#include "vasm/names.h"
#include "vasm/operands.h"

namespace vasm {
namespace {

using vostel::put_u16le;
using vostel::put_u32le;

// Bounds for 32-bit operands are held in 64 bits so that one type can hold both the signed minimum
// and the unsigned maximum.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();

// Overwrites a placeholder already in out, low byte first, matching put_u32le.
void write_u32_at(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

Assembled Assembler::run(std::string_view text) {
  // Editors on Windows like to start UTF-8 files with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    // The counter advances before lexing, so the first line is 1 and each diagnostic carries the
    // line being read.
    ++line_;
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    // A last line without a newline is still read, and a final newline adds no empty line.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    SourceLine parsed;
    std::string error;
    if (!lex_line(line, parsed, error)) {
      fail(error);
      // A line that fails to lex adds no bytes and defines no label.
      continue;
    }
    source_line(parsed);
  }
  // This runs after every line, so labels defined below a jump are already known.
  resolve_fixups();
  // Labels are resolved last; their errors go back among the others in line order.
  std::stable_sort(errors_.begin(), errors_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  Assembled result;
  result.errors = std::move(errors_);
  result.ok = result.errors.empty();
  // Failing input returns diagnostics and no bytes.
  if (result.ok) result.bytes = module_file();
  return result;
}

void Assembler::source_line(const SourceLine& line) {
  // The label is defined before the line's instruction, so it names that instruction's offset; a
  // line holding only a label names the next one.
  if (!line.label.empty()) define_label(line.label);
  if (line.tokens.empty()) return;
  const Token& head = line.tokens[0];
  const auto operands = std::span<const Token>(line.tokens).subspan(1);
  if (head.kind != Token::Kind::kWord) {
    fail("expected a mnemonic or directive");
  } else if (head.text.starts_with('.')) {
    directive(head.text, operands);
  } else if (const OpInfo* info = info_for_mnemonic(head.text)) {
    instruction(*info, operands);
  } else {
    fail("unknown mnemonic '" + head.text + "'");
  }
}

void Assembler::define_label(const std::string& label) {
  // emplace keeps the first definition, so a duplicate is reported and the label still points at
  // the first offset.
  if (!labels_.emplace(label, static_cast<uint32_t>(body_.size())).second) {
    fail("duplicate label '" + label + "'");
  }
}

bool Assembler::instruction(const OpInfo& info, std::span<const Token> operands) {
  // A line in error leaves nothing behind, so later offsets stay as the text meant them.
  const size_t size = body_.size();
  const size_t fixups = fixups_.size();
  put_u16le(body_, info.opcode);
  if (this->operands(info, operands)) return true;
  body_.resize(size);
  fixups_.resize(fixups);
  return false;
}

bool Assembler::operands(const OpInfo& info, std::span<const Token> operands) {
  int64_t value = 0;
  switch (info.operand) {
    case Operand::kNone:
      return expect_count(operands, 0);
    case Operand::kInt:
      if (!expect_count(operands, 1)) return false;
      // A function name stands for its hash, as scripts pass functions to thread_start and
      // event_add (the disassembler writes the number back).
      if (operands[0].kind == Token::Kind::kWord && operands[0].text.starts_with('$')) {
        const auto hash = hash_of(operands[0].text);
        if (!hash) return fail("the name is not in Shift-JIS: " + operands[0].text);
        put_u32le(body_, *hash);
        return true;
      }
      // Both signed and unsigned 32-bit spellings are accepted: -1 and 4294967295 both store FF FF
      // FF FF.
      if (!integer(operands[0], kInt32Min, kUint32Max, value)) return false;
      put_u32le(body_, static_cast<uint32_t>(value));
      return true;
    case Operand::kFloat: {
      if (!expect_count(operands, 1)) return false;
      // This variant takes the float's bit pattern as a plain integer.
      if (info.variant == Variant::kFloatBits) {
        if (!integer(operands[0], 0, kUint32Max, value)) return false;
        put_u32le(body_, static_cast<uint32_t>(value));
        return true;
      }
      float f = 0;
      const FloatParse parsed = operands[0].kind == Token::Kind::kWord
                                    ? parse_float(operands[0].text, f)
                                    : FloatParse::kMalformed;
      if (parsed == FloatParse::kOutOfRange) return fail("value out of range for a float");
      if (parsed != FloatParse::kOk) return fail("expected a float");
      uint32_t bits = 0;
      // memcpy moves the float's bits without conversion, and put_u32le stores them low byte
      // first, so 1.0 becomes 00 00 80 3F.
      std::memcpy(&bits, &f, sizeof bits);
      put_u32le(body_, bits);
      return true;
    }
    case Operand::kString:
    case Operand::kBytes:
      return string_operand(info, operands);
    case Operand::kLoad:
    case Operand::kElemLoad:
    case Operand::kAssign:
    case Operand::kElemAssign: {
      Triple triple;
      std::string error;
      if (!parse_triple(operands, info, triple, error, names_)) return fail(error);
      // Encoded as 16-bit flags, 32-bit hash and 16-bit slot: 8 bytes.
      put_u16le(body_, triple.flags);
      put_u32le(body_, triple.hash);
      put_u16le(body_, static_cast<uint16_t>(triple.slot));
      return true;
    }
    case Operand::kTypes:
      return types_operand(operands);
    case Operand::kJump:
      return expect_count(operands, 1) && jump_operand(operands[0]);
    case Operand::kTable:
      return table_operand(operands);
    case Operand::kCall:
      return call_operand(operands);
    case Operand::kSys:
      return sys_operand(operands);
    case Operand::kLine:
      if (!expect_count(operands, 1) || !integer(operands[0], 0, 0xFFFF, value)) return false;
      put_u16le(body_, static_cast<uint16_t>(value));
      return true;
  }
  // Reached only for an operand kind outside those handled above.
  return fail("internal error: operand kind");
}

bool Assembler::string_operand(const OpInfo& info, std::span<const Token> operands) {
  if (operands.size() != 1 || operands[0].kind != Token::Kind::kString) {
    return fail("'" + info.mnemonic + "' expects one quoted string");
  }
  std::string bytes = operands[0].text;
  // Plain strings get a terminating zero that the length counts, so "abc" is stored as 04 00, then
  // a, b, c, 0; byte strings get no zero.
  if (info.operand == Operand::kString && info.variant == Variant::kPlain) bytes.push_back('\0');
  // The limit is checked after the zero is added, so a plain string holds at most 65534 bytes of
  // text.
  if (bytes.size() > 0xFFFF) return fail("string too long (at most 65535 bytes)");
  put_u16le(body_, static_cast<uint16_t>(bytes.size()));
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  return true;
}

bool Assembler::types_operand(std::span<const Token> operands) {
  if (operands.size() > 0xFFFF) return fail("too many types (at most 65535)");
  // A 16-bit count, then one byte per type: either a type keyword or a raw number from 0 to 255.
  put_u16le(body_, static_cast<uint16_t>(operands.size()));
  for (const Token& token : operands) {
    if (token.kind == Token::Kind::kWord) {
      if (const auto type = type_from_keyword(token.text)) {
        body_.push_back(static_cast<uint8_t>(*type));
        continue;
      }
      if (const auto raw = parse_integer(token.text); raw && *raw >= 0 && *raw <= 0xFF) {
        body_.push_back(static_cast<uint8_t>(*raw));
        continue;
      }
    }
    // Quoted strings and unknown words both end here.
    return fail("unknown type '" + token.text + "'");
  }
  return true;
}

bool Assembler::table_operand(std::span<const Token> operands) {
  if (operands.size() > 0xFFFF) return fail("too many switch targets (at most 65535)");
  // Each target becomes a 4-byte offset measured from the end of its own field, not from the end
  // of the instruction.
  put_u16le(body_, static_cast<uint16_t>(operands.size()));
  for (const Token& token : operands) {
    if (!jump_operand(token)) return false;
  }
  return true;
}

bool Assembler::call_operand(std::span<const Token> operands) {
  if (operands.size() != 2 && operands.size() != 3) {
    return fail("expected a function, an argument count and optionally cache=N");
  }
  NameOperand name;
  std::string error;
  // The function comes first in the text, but the encoding is hash, cache, count: 10 bytes.
  if (!parse_name_operand(operands[0], name, error, names_)) return fail(error);
  int64_t count = 0;
  // A negative count is kept as 16-bit two's complement, so -1 is stored as FF FF.
  if (!integer(operands[1], -32768, 32767, count)) return false;
  int64_t cache = 0;
  if (operands.size() == 3) {
    const std::string& word = operands[2].text;
    if (operands[2].kind != Token::Kind::kWord || !word.starts_with("cache=")) {
      return fail("expected cache=N after the argument count");
    }
    // The text after cache= is checked as a number token, so cache=x reports that x is not a
    // number.
    const Token value{Token::Kind::kWord, word.substr(6)};
    if (!integer(value, 0, kUint32Max, cache)) return false;
  }
  put_u32le(body_, name.hash);
  put_u32le(body_, static_cast<uint32_t>(cache));
  put_u16le(body_, static_cast<uint16_t>(count));
  return true;
}

bool Assembler::sys_operand(std::span<const Token> operands) {
  if (operands.size() != 2 || operands[0].kind != Token::Kind::kWord) {
    return fail("expected a built-in name and an argument count");
  }
  const std::string& word = operands[0].text;
  uint32_t hash = 0;
  // Hash words and $-names go through parse_name_operand. A bare name is hashed as a built-in and,
  // when names are being collected, recorded as one.
  if (is_hash_word(word) || word.starts_with('$')) {
    NameOperand name;
    std::string error;
    if (!parse_name_operand(operands[0], name, error, names_)) return fail(error);
    hash = name.hash;
  } else {
    const auto h = is_name_word(word) ? builtin_hash(word) : std::nullopt;
    if (!h) return fail("bad built-in name '" + word + "'");
    hash = *h;
    if (names_) names_->add_builtin(word);
  }
  int64_t count = 0;
  if (!integer(operands[1], 0, 0xFFFF, count)) return false;
  put_u32le(body_, hash);
  put_u16le(body_, static_cast<uint16_t>(count));
  return true;
}

bool Assembler::jump_operand(const Token& token) {
  Target t;
  if (!target(token, t)) return false;
  const size_t at = body_.size();
  // The placeholder is written first, so base is the offset just after the 4-byte field, the point
  // that offsets are measured from.
  put_u32le(body_, 0);
  const auto base = static_cast<int64_t>(body_.size());
  if (!t.label.empty()) {
    // The fixup keeps line_, so an unknown label found by resolve_fixups is reported on the jump's
    // own line.
    fixups_.push_back(Fixup{Fixup::Kind::kRelative, at, base, t.label, line_});
    return true;
  }
  // An @offset is absolute within the body: a field at 10 has base 14, so @2 stores -12, which is
  // FFFFFFF4.
  const int64_t offset = t.offset - base;
  if (offset < kInt32Min || offset > kInt32Max) return fail("jump offset out of range");
  write_u32_at(body_, at, static_cast<uint32_t>(offset));
  return true;
}

bool Assembler::target(const Token& token, Target& out) {
  out = Target{};
  // @N takes N as a body offset; anything else must be a word that is_label_name accepts.
  if (token.kind == Token::Kind::kWord && token.text.starts_with('@')) {
    const auto offset = parse_integer(std::string_view(token.text).substr(1));
    if (!offset) return fail("bad offset '" + token.text + "'");
    out.offset = *offset;
    return true;
  }
  if (token.kind != Token::Kind::kWord || !is_label_name(token.text)) {
    return fail("expected a label or @offset");
  }
  out.label = token.text;
  return true;
}

bool Assembler::expect_count(std::span<const Token> operands, size_t count) {
  if (operands.size() == count) return true;
  // With one operand expected and two given, the message reads: expected 1 operand, got 2.
  if (count == 0) return fail("unexpected operand");
  return fail("expected " + std::to_string(count) + " operand" + (count == 1 ? "" : "s") +
              ", got " + std::to_string(operands.size()));
}

bool Assembler::integer(const Token& token, int64_t lo, int64_t hi, int64_t& out) {
  // Only word tokens are parsed, so a quoted string fails as not a number.
  const auto value =
      token.kind == Token::Kind::kWord ? parse_integer(token.text) : std::optional<int64_t>();
  if (!value) return fail("expected a number, got '" + token.text + "'");
  // Both bounds are inclusive.
  if (*value < lo || *value > hi) {
    return fail("value out of range: " + token.text + " (allowed " + std::to_string(lo) + " to " +
                std::to_string(hi) + ")");
  }
  out = *value;
  return true;
}

// Always returns false, so callers can write return fail(...) in one step.
bool Assembler::fail(std::string message) {
  errors_.push_back(Diagnostic{line_, std::move(message)});
  return false;
}

// With no name table, no names are collected.
Assembled assemble(std::string_view text) { return Assembler(nullptr).run(text); }

NameTable collect_names(std::string_view text) {
  NameTable names;
  // The assembled result is dropped, and the names are returned even when the text has errors.
  Assembler(&names).run(text);
  return names;
}

}  // namespace vasm
