/*
 * Parses and prints operands that name variables and call targets. A name operand is either a 0x
 * hash or a name word hashed through CP932. A variable triple adds a 16-bit flags word and a
 * 16-bit slot, built from modifier words such as scope names, type=, idx=, flags= and slot=.
 * Parsing collects Modifiers, then flags_of applies defaults from the mnemonic and the name's
 * sigil. Formatting reverses this, writing only the modifiers that differ from those defaults, so
 * the text reassembles to the same bits.
 */
#include "vasm/operands.h"

#include <array>
#include <optional>

#include "vasm/names.h"

namespace vasm {
namespace {

// Word position equals the field value: "global" is scope 1, the same scope the sigil '@' implies.
constexpr std::array<std::string_view, 4> kScopes = {"persistent", "global", "thread", "local"};
// Index 0 is the default and has no word; index_of skips empty entries, so it cannot be written.
constexpr std::array<std::string_view, 5> kIncrements = {"", "preinc", "predec", "postinc",
                                                         "postdec"};
constexpr std::array<std::string_view, 4> kUnary = {"", "neg", "not", "bitnot"};

// Bit fields of the flags word.
struct Fields {
  int increment = 0;
  int unary = 0;
  int scope = 0;
  int type = 0;
  int indices = 0;
  int high = 0;  // bits 13-15, which no field uses

  // Bits 0-2 hold increment, 3-4 unary, 5-7 scope, 8-10 type, 11-12 indices and 13-15 high. For
  // example, 0x0123 gives increment 3, unary 0, scope 1 and type 1.
  static Fields of(uint16_t flags) {
    return Fields{flags & 7,        (flags >> 3) & 3,  (flags >> 5) & 7,
                  (flags >> 8) & 7, (flags >> 11) & 3, flags >> 13};
  }
  // Every bit belongs to some field, so pack(of(x)) returns x for any x.
  uint16_t pack() const {
    return static_cast<uint16_t>(increment | unary << 3 | scope << 5 | type << 8 | indices << 11 |
                                 high << 13);
  }
  // The named modifiers can say it; anything else needs the raw flags= form.
  bool nameable() const { return increment <= 4 && scope <= 3 && type <= 5 && high == 0; }
};

bool is_element(const OpInfo& info) {
  return info.operand == Operand::kElemLoad || info.operand == Operand::kElemAssign;
}

template <size_t N>
std::optional<int> index_of(const std::array<std::string_view, N>& words, std::string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (!words[i].empty() && words[i] == word) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Modifiers as written, before defaults apply.
struct Modifiers {
  std::optional<int> scope, type, increment, unary, indices, flags, slot;
};

// Each field may be set once per instruction, so "global local" fails just as "global global"
// does.
bool set_once(std::optional<int>& field, int value, std::string_view word, std::string& error) {
  if (field) {
    error = "modifier '" + std::string(word) + "' given twice";
    return false;
  }
  field = value;
  return true;
}

// A key=value modifier with an integer value in [lo, hi].
bool keyed_integer(std::string_view word, std::string_view value, int64_t lo, int64_t hi,
                   std::optional<int>& field, std::string& error) {
  // parse_integer also takes hexadecimal and signs, so "flags=0x0160" and "slot=-1" both parse.
  const auto v = parse_integer(value);
  if (!v) {
    error = "bad value in '" + std::string(word) + "'";
    return false;
  }
  if (*v < lo || *v > hi) {
    error = "value out of range in '" + std::string(word) + "'";
    return false;
  }
  return set_once(field, static_cast<int>(*v), word, error);
}

// Bare words are tried against scopes, increments and unary operators first. Anything else must be
// key=value, so a bare "type" with no '=' ends at the unknown-modifier error.
bool parse_modifier(std::string_view word, Modifiers& m, std::string& error) {
  if (const auto v = index_of(kScopes, word)) return set_once(m.scope, *v, word, error);
  if (const auto v = index_of(kIncrements, word)) return set_once(m.increment, *v, word, error);
  if (const auto v = index_of(kUnary, word)) return set_once(m.unary, *v, word, error);
  const size_t eq = word.find('=');
  const std::string_view key = word.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? "" : word.substr(eq + 1);
  if (key == "type" && eq != std::string_view::npos) {
    const auto t = type_from_keyword(value);
    if (!t) {
      error = "unknown type in '" + std::string(word) + "'";
      return false;
    }
    return set_once(m.type, *t, word, error);
  }
  if (key == "idx" && eq != std::string_view::npos) {
    return keyed_integer(word, value, 0, 3, m.indices, error);
  }
  if (key == "flags" && eq != std::string_view::npos) {
    return keyed_integer(word, value, 0, 0xFFFF, m.flags, error);
  }
  if (key == "slot" && eq != std::string_view::npos) {
    // The range matches int16_t, which the slot is stored as.
    return keyed_integer(word, value, -32768, 32767, m.slot, error);
  }
  error = "unknown modifier '" + std::string(word) + "'";
  return false;
}

// flags= replaces the whole word and excludes every other field modifier. Otherwise the scope
// comes from a written modifier, then from the name's sigil, and one of them is required. Type
// defaults to the mnemonic's own type, and indices to 1 for element instructions and 0 otherwise.
// Example: "load.f _x" takes scope 3 from '_' and type 1, so the flags are 0x60 | 0x100 = 0x0160.
bool flags_of(const Modifiers& m, const OpInfo& info, std::optional<int> sigil_scope,
              const std::string& name, uint16_t& out, std::string& error) {
  if (m.flags) {
    if (m.scope || m.type || m.increment || m.unary || m.indices) {
      error = "flags= cannot be combined with other modifiers than slot=";
      return false;
    }
    out = static_cast<uint16_t>(*m.flags);
    return true;
  }
  Fields f;
  if (m.scope) {
    f.scope = *m.scope;
  } else if (sigil_scope) {
    f.scope = *sigil_scope;
  } else {
    error = "variable '" + name + "' needs a scope (persistent, global, thread or local)";
    return false;
  }
  f.type = m.type.value_or(info.type);
  f.increment = m.increment.value_or(0);
  f.unary = m.unary.value_or(0);
  f.indices = m.indices.value_or(is_element(info) ? 1 : 0);
  out = f.pack();
  return true;
}

}  // namespace

bool parse_name_operand(const Token& token, NameOperand& out, std::string& error,
                        NameTable* names) {
  out = NameOperand{};
  // Hash-form words are never hashed as names. parse_integer allows 64 bits, so anything above
  // 0xFFFFFFFF is refused here.
  if (token.kind == Token::Kind::kWord && is_hash_word(token.text)) {
    const auto v = parse_integer(token.text);
    if (!v || *v > 0xFFFFFFFF) {
      error = "hash out of range: " + token.text;
      return false;
    }
    out.hash = static_cast<uint32_t>(*v);
    return true;
  }
  if (token.kind != Token::Kind::kWord || !is_name_word(token.text)) {
    error = "expected a name or 0x-hash";
    return false;
  }
  const auto hash = hash_of(token.text);
  if (!hash) {
    error = "name '" + token.text + "' not encodable in CP932";
    return false;
  }
  out.hash = *hash;
  out.name = token.text;
  // When a table is given, each parsed name is recorded in it, so the same table can later print
  // names instead of hashes.
  if (names) names->add(token.text);
  return true;
}

// Falls back to the 0x%08X form when there is no table or the hash is unknown.
std::string format_name(uint32_t hash, const NameTable* names) {
  const std::string* name = names ? names->full_name(hash) : nullptr;
  return name ? *name : hex32(hash);
}

bool parse_triple(std::span<const Token> operands, const OpInfo& info, Triple& out,
                  std::string& error, NameTable* names) {
  if (operands.empty()) {
    error = "missing variable";
    return false;
  }
  NameOperand name;
  if (!parse_name_operand(operands[0], name, error, names)) return false;
  Modifiers m;
  // Every token after the variable must be a word modifier; quoted strings are refused.
  for (const Token& token : operands.subspan(1)) {
    if (token.kind != Token::Kind::kWord) {
      error = "unexpected string after the variable";
      return false;
    }
    if (!parse_modifier(token.text, m, error)) return false;
  }
  out.hash = name.hash;
  out.slot = static_cast<int16_t>(m.slot.value_or(0));
  // A hash operand leaves name empty and so has no sigil scope: it needs an explicit scope or
  // flags=.
  return flags_of(m, info, scope_of_sigil(name.name), operands[0].text, out.flags, error);
}

std::string format_triple_instruction(const OpInfo& opcode_info, const Triple& triple,
                                      const NameTable* names) {
  const Fields f = Fields::of(triple.flags);
  const OpInfo* info = &opcode_info;
  const bool element = is_element(opcode_info);
  // Loads take their mnemonic from the flags' type, so type 1 prints as load.f. When the flags are
  // not nameable, the integer load is used and flags= carries everything.
  if (opcode_info.operand == Operand::kLoad || opcode_info.operand == Operand::kElemLoad) {
    const OpInfo* by_type = f.nameable() ? load_info(element, f.type) : nullptr;
    info = by_type ? by_type : load_info(element, 0);
  }
  const std::string* name = names ? names->full_name(triple.hash) : nullptr;
  std::string out = info->mnemonic + " " + (name ? *name : hex32(triple.hash));
  if (!f.nameable()) {
    out += " flags=" + hex16(triple.flags);
  } else {
    // The scope is written only when the printed name's sigil does not already imply it. A hash
    // has no sigil, so its scope is always written.
    const auto sigil_scope = name ? scope_of_sigil(*name) : std::nullopt;
    if (sigil_scope != f.scope) out += " " + std::string(kScopes[static_cast<size_t>(f.scope)]);
    if (f.type != info->type) out += " type=" + std::string(type_keyword(f.type));
    if (f.increment != 0) out += " " + std::string(kIncrements[static_cast<size_t>(f.increment)]);
    if (f.unary != 0) out += " " + std::string(kUnary[static_cast<size_t>(f.unary)]);
    // The defaults here mirror flags_of, so the printed line reassembles to the same flags word.
    if (f.indices != (element ? 1 : 0)) out += " idx=" + std::to_string(f.indices);
  }
  // The slot is independent of the flags and is written whenever it is non-zero, even next to
  // flags=.
  if (triple.slot != 0) out += " slot=" + std::to_string(triple.slot);
  return out;
}

}  // namespace vasm
