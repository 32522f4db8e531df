// Directives: the module header, the function table and raw data for malformed fixtures.
#include <cstring>
#include <limits>

#include "common/byte_reader.h"
#include "common/name_hash.h"
#include "vasm/assembler.h"
#include "vasm/operands.h"

namespace vasm {
namespace {

using vostel::put_u16le;
using vostel::put_u32le;

constexpr std::string_view kPlainMagic = "VostelObjV1.000";
constexpr std::string_view kScrambledMagic = "VostelObjX1.000";
constexpr size_t kMagicSize = 16;

}  // namespace

// Names must match exactly. .bytes appends to the body at the current position, so it can sit
// between instructions, while .trailer collects bytes written after the body.
bool Assembler::directive(std::string_view name, std::span<const Token> operands) {
  if (name == ".entry") return entry_directive(operands);
  if (name == ".lines") return set_once_u32(lines_, name, operands);
  if (name == ".function") return function_directive(operands);
  if (name == ".function_count") return set_once_u32(function_count_, name, operands);
  if (name == ".body_size") return set_once_u32(body_size_, name, operands);
  if (name == ".bytes") return hex_bytes(operands, body_);
  if (name == ".trailer") return hex_bytes(operands, trailer_);
  if (name == ".u16" || name == ".i16" || name == ".u32" || name == ".i32" || name == ".f32") {
    return data_directive(name, operands);
  }
  if (name == ".scrambled") {
    if (!expect_count(operands, 0)) return false;
    scrambled_ = true;
    return true;
  }
  if (name == ".magic") {
    if (magic_) return fail(".magic given twice");
    if (operands.size() != 1 || operands[0].kind != Token::Kind::kString) {
      return fail(".magic expects one quoted string");
    }
    // A shorter magic is padded with NULs to 16 bytes by module_file.
    if (operands[0].text.size() > kMagicSize) return fail(".magic longer than 16 bytes");
    magic_ = operands[0].text;
    return true;
  }
  return fail("unknown directive '" + std::string(name) + "'");
}

bool Assembler::entry_directive(std::span<const Token> operands) {
  // The flag is set before the operand is checked, so a second .entry is reported even when the
  // first one failed.
  if (entry_given_) return fail(".entry given twice");
  entry_given_ = true;
  if (!expect_count(operands, 1)) return false;
  if (operands[0].kind == Token::Kind::kWord && operands[0].text == "none") {
    // -1 is the header value for no entry; module_file also writes it when no .entry appears at
    // all.
    entry_ = -1;
    return true;
  }
  Target t;
  if (!target(operands[0], t)) return false;
  if (!t.label.empty()) {
    // The entry is filled in by resolve_fixups; at and base are not used for this kind.
    fixups_.push_back(Fixup{Fixup::Kind::kEntry, 0, 0, t.label, line_});
    return true;
  }
  if (t.offset < std::numeric_limits<int32_t>::min() ||
      t.offset > std::numeric_limits<int32_t>::max()) {
    return fail("entry offset out of range");
  }
  entry_ = static_cast<int32_t>(t.offset);
  return true;
}

bool Assembler::function_directive(std::span<const Token> operands) {
  if (operands.empty() || operands.size() > 2) {
    return fail(".function expects a name and optionally a label or @offset");
  }
  NameOperand name;
  std::string error;
  if (!parse_name_operand(operands[0], name, error, names_)) return fail(error);
  // Without a second operand the function starts at the current end of the body, that is, at
  // whatever is emitted next.
  FunctionEntry entry{name.hash, static_cast<uint32_t>(body_.size())};
  if (operands.size() == 2) {
    Target t;
    if (!target(operands[1], t)) return false;
    if (!t.label.empty()) {
      // at holds the index this entry gets once it is pushed below, so resolve_fixups can patch
      // its offset.
      fixups_.push_back(Fixup{Fixup::Kind::kFunction, functions_.size(), 0, t.label, line_});
    } else if (t.offset < 0 || t.offset > std::numeric_limits<uint32_t>::max()) {
      return fail("function offset out of range");
    } else {
      entry.offset = static_cast<uint32_t>(t.offset);
    }
  }
  functions_.push_back(entry);
  return true;
}

bool Assembler::data_directive(std::string_view name, std::span<const Token> operands) {
  if (operands.empty()) return fail(std::string(name) + " expects at least one value");
  for (const Token& token : operands) {
    int64_t value = 0;
    if (name == ".f32") {
      float f = 0;
      const FloatParse parsed =
          token.kind == Token::Kind::kWord ? parse_float(token.text, f) : FloatParse::kMalformed;
      if (parsed == FloatParse::kOutOfRange) return fail("value out of range for a float");
      if (parsed != FloatParse::kOk) return fail("expected a float");
      uint32_t bits = 0;
      // The float's bit pattern is written little-endian, so 1.0 becomes 00 00 80 3f.
      std::memcpy(&bits, &f, sizeof bits);
      put_u32le(body_, bits);
    } else if (name == ".u16" || name == ".i16") {
      const bool is_signed = name == ".i16";
      if (!integer(token, is_signed ? -32768 : 0, is_signed ? 32767 : 0xFFFF, value)) return false;
      // The cast keeps the low bits in two's complement, so .i16 -1 writes ff ff.
      put_u16le(body_, static_cast<uint16_t>(value));
    } else {
      const bool is_signed = name == ".i32";
      const int64_t lo = is_signed ? std::numeric_limits<int32_t>::min() : 0;
      const int64_t hi =
          is_signed ? std::numeric_limits<int32_t>::max() : std::numeric_limits<uint32_t>::max();
      if (!integer(token, lo, hi, value)) return false;
      put_u32le(body_, static_cast<uint32_t>(value));
    }
  }
  return true;
}

bool Assembler::hex_bytes(std::span<const Token> operands, std::vector<uint8_t>& out) {
  if (operands.empty()) return fail("expected hexadecimal bytes");
  // Bytes are collected first and appended only when every token parsed, so a bad token leaves out
  // unchanged.
  std::vector<uint8_t> bytes;
  for (const Token& token : operands) {
    const auto b =
        token.kind == Token::Kind::kWord ? parse_hex_byte(token.text) : std::optional<uint8_t>();
    if (!b) return fail("bad byte '" + token.text + "' (two hexadecimal digits)");
    bytes.push_back(*b);
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

bool Assembler::set_once_u32(std::optional<uint32_t>& field, std::string_view name,
                             std::span<const Token> operands) {
  // A repeat is rejected before its operands are even looked at.
  if (field) return fail(std::string(name) + " given twice");
  int64_t value = 0;
  if (!expect_count(operands, 1) ||
      !integer(operands[0], 0, std::numeric_limits<uint32_t>::max(), value)) {
    return false;
  }
  field = static_cast<uint32_t>(value);
  return true;
}

// Runs after the whole text has been read, so labels defined after their use are known; an
// undefined label adds a diagnostic with the line of the use and the loop goes on to the next
// fixup.
void Assembler::resolve_fixups() {
  for (const Fixup& fixup : fixups_) {
    const auto it = labels_.find(fixup.label);
    if (it == labels_.end()) {
      errors_.push_back(Diagnostic{fixup.line, "undefined label '" + fixup.label + "'"});
      continue;
    }
    const uint32_t offset = it->second;
    switch (fixup.kind) {
      case Fixup::Kind::kRelative: {
        const int64_t relative = static_cast<int64_t>(offset) - fixup.base;
        // Writes the low 32 bits little-endian at at: a label at 0x40 with base 0x50 gives -16,
        // written as f0 ff ff ff.
        for (size_t i = 0; i < 4; ++i) {
          body_[fixup.at + i] = static_cast<uint8_t>(static_cast<uint64_t>(relative) >> (8 * i));
        }
        break;
      }
      case Fixup::Kind::kEntry:
        entry_ = static_cast<int32_t>(offset);
        break;
      case Fixup::Kind::kFunction:
        functions_[fixup.at].offset = offset;
        break;
    }
  }
}

std::vector<uint8_t> Assembler::module_file() const {
  // A .magic string replaces the one .scrambled would choose; either way the result is padded with
  // NULs to 16 bytes.
  std::string magic(magic_ ? *magic_ : scrambled_ ? kScrambledMagic : kPlainMagic);
  magic.resize(kMagicSize, '\0');
  std::vector<uint8_t> out(magic.begin(), magic.end());
  put_u32le(out, static_cast<uint32_t>(entry_.value_or(-1)));
  put_u32le(out, lines_.value_or(0));
  // An explicit .function_count or .body_size is written as given even when it disagrees with the
  // entries or body that follow.
  put_u32le(out, function_count_.value_or(static_cast<uint32_t>(functions_.size())));
  for (const FunctionEntry& f : functions_) {
    put_u32le(out, f.hash);
    put_u32le(out, f.offset);
  }
  put_u32le(out, body_size_.value_or(static_cast<uint32_t>(body_.size())));
  const size_t body_start = out.size();
  out.insert(out.end(), body_.begin(), body_.end());
  // Only the body is scrambled, over its real length rather than any .body_size value; the trailer
  // is appended as written.
  if (scrambled_) vostel::module_scramble(out.data() + body_start, body_.size());
  out.insert(out.end(), trailer_.begin(), trailer_.end());
  return out;
}

}  // namespace vasm
