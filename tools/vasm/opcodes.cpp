/*
 * Builds one lazily constructed table holding every instruction spelling. It covers the fixed rows
 * of kSimple, one load per type, one operator mnemonic per operand type listed in kOperators, and
 * four store families from kAssignments. Each spelling is an OpInfo in a vector that is indexed by
 * mnemonic and by opcode. The opcode index keeps the first spelling added, which is why plain
 * forms are listed before their variants. The free functions at the end query this table and
 * translate between type numbers and type keywords.
 */
#include "vasm/opcodes.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "script/opcodes.h"

namespace vasm {
namespace {

// Indexed by type number 0-5, and the same order applies to both arrays: type 4 gives the suffix
// "fa" as in "load.fa" and the keyword "float[]".
constexpr std::array<std::string_view, 6> kSuffixes = {"i", "f", "s", "ia", "fa", "sa"};
constexpr std::array<std::string_view, 6> kTypeKeywords = {"int",   "float",   "str",
                                                           "int[]", "float[]", "str[]"};

using vostel::AssignOperator;
using vostel::Operator;
using enum vostel::Op;

// The operand types each operator exists for, one digit per type.
struct OperatorRow {
  std::string_view name;
  Operator op;
  // Each character of types is a type digit: "012" for add yields add.i, add.f and add.s.
  std::string_view types;
};
constexpr std::array<OperatorRow, 22> kOperators = {{
    {"mul", Operator::kMul, "01"},        {"div", Operator::kDiv, "01"},
    {"mod", Operator::kMod, "0"},         {"add", Operator::kAdd, "012"},
    {"sub", Operator::kSub, "01"},        {"shr", Operator::kShr, "0"},
    {"shl", Operator::kShl, "0"},         {"le", Operator::kLe, "01"},
    {"lt", Operator::kLt, "012"},         {"ge", Operator::kGe, "01"},
    {"gt", Operator::kGt, "012"},         {"eq", Operator::kEq, "012345"},
    {"ne", Operator::kNe, "012345"},      {"xor", Operator::kXor, "0"},
    {"and", Operator::kLogicalAnd, "0"},  {"or", Operator::kLogicalOr, "0"},
    {"bitand", Operator::kBitAnd, "0"},   {"bitor", Operator::kBitOr, "0"},
    {"not", Operator::kLogicalNot, "01"}, {"bitnot", Operator::kBitNot, "0"},
    {"neg", Operator::kNeg, "01"},        {"plus", Operator::kPlus, "01"},
}};

// Assignment operators; an empty name is the plain store.
struct AssignmentRow {
  std::string_view name;
  AssignOperator op;
  // For the plain store, name is empty, so its mnemonics have no middle part.
  std::string_view types;
};
constexpr std::array<AssignmentRow, 11> kAssignments = {{
    {"", AssignOperator::kStore, "012345"},
    {"mul", AssignOperator::kMul, "01"},
    {"div", AssignOperator::kDiv, "01"},
    {"mod", AssignOperator::kMod, "0"},
    {"add", AssignOperator::kAdd, "012"},
    {"sub", AssignOperator::kSub, "01"},
    {"shl", AssignOperator::kShl, "0"},
    {"shr", AssignOperator::kShr, "0"},
    {"bitand", AssignOperator::kBitAnd, "0"},
    {"xor", AssignOperator::kXor, "0"},
    {"bitor", AssignOperator::kBitOr, "0"},
}};

// variant marks second spellings such as push.s.raw, which share push.s's opcode but store their
// operand differently.
struct Simple {
  std::string_view mnemonic;
  uint16_t opcode;
  Operand operand;
  Variant variant = Variant::kPlain;
};
// For opcodes with two spellings the plain row comes first, so the opcode index built in the
// constructor picks it.
constexpr std::array<Simple, 37> kSimple = {{
    {"push.i", kOpPushInt, Operand::kInt},
    {"push.s", kOpPushString, Operand::kString},
    {"push.s.raw", kOpPushString, Operand::kString, Variant::kRawString},
    {"push.f", kOpPushFloat, Operand::kFloat},
    {"push.f.bits", kOpPushFloat, Operand::kFloat, Variant::kFloatBits},
    {"pop", kOpPop, Operand::kNone},
    {"to.i", kOpToInt, Operand::kNone},
    {"to.f", kOpToFloat, Operand::kNone},
    {"locals", kOpLocals, Operand::kTypes},
    {"args", kOpCheckArgs, Operand::kTypes},
    {"jmp", kOpJump, Operand::kJump},
    {"jt", kOpJumpIfTrue, Operand::kJump},
    {"jf", kOpJumpIfFalse, Operand::kJump},
    {"switch", kOpJumpTable, Operand::kTable},
    {"call", kOpCall, Operand::kCall},
    {"callp", kOpCallPop, Operand::kCall},
    {"ret", kOpReturn, Operand::kNone},
    {"sys", kOpCallBuiltin, Operand::kSys},
    {"sysp", kOpCallBuiltinPop, Operand::kSys},
    {"line", kOpLine, Operand::kLine},
    {"case.set", kOpCaseSubject, Operand::kJump},
    {"case.eq", kOpCaseEq, Operand::kJump},
    {"case.lt", kOpCaseLt, Operand::kJump},
    {"case.gt", kOpCaseGt, Operand::kJump},
    {"case.ge", kOpCaseGe, Operand::kJump},
    {"case.le", kOpCaseLe, Operand::kJump},
    {"skip.decide", kOpSkipDecide, Operand::kJump},
    {"skip.middle", kOpSkipMiddle, Operand::kJump},
    {"skip.cancel", kOpSkipCancel, Operand::kJump},
    {"skip.all", kOpSkipAll, Operand::kJump},
    {"skip.clear", kOpSkipClear, Operand::kNone},
    {"break.set", kOpBreakTarget, Operand::kJump},
    {"break", kOpBreak, Operand::kNone},
    {"exit.set", kOpExitTarget, Operand::kJump},
    {"text", kOpText, Operand::kBytes},
    {"show", kOpShowText, Operand::kNone},
    {"ctrl", kOpTextControl, Operand::kBytes},
}};

class Table {
 public:
  Table() {
    // Reserved up front: the maps below point into the vector.
    infos_.reserve(256);
    for (const Simple& s : kSimple) add(std::string(s.mnemonic), s.opcode, s.operand, 0, s.variant);
    // All six loads share kOpLoad and differ only in the type they name. The type actually used
    // travels in the operand's flags word.
    for (int t = 0; t < 6; ++t) add("load." + suffix(t), kOpLoad, Operand::kLoad, t);
    // Element loads exist only for types 0-2.
    for (int t = 0; t < 3; ++t) add("load.elem." + suffix(t), kOpElemLoad, Operand::kElemLoad, t);
    for (const OperatorRow& row : kOperators) {
      for (const char digit : row.types) {
        // Digit '2' becomes type 2, so the add row produces "add.s" with the opcode op_operator
        // returns for that type.
        const int t = digit - '0';
        add(std::string(row.name) + "." + suffix(t),
            vostel::op_operator(row.op, static_cast<unsigned>(t)), Operand::kNone, t);
      }
    }
    // Entries added in total: 37 simple, 9 loads, 46 operators and 21, 21, 18 and 18 stores, 170
    // in all.
    add_assignments("st", vostel::op_assign, Operand::kAssign, 6);
    add_assignments("stp", vostel::op_assign_pop, Operand::kAssign, 6);
    add_assignments("est", vostel::op_elem_assign, Operand::kElemAssign, 3);
    add_assignments("estp", vostel::op_elem_assign_pop, Operand::kElemAssign, 3);
    // The indexes are built only after every entry is added, so their string_view keys and
    // pointers refer to the vector's final storage. The vector must not grow afterwards. emplace
    // keeps the first entry per key, which makes load.i the spelling for kOpLoad.
    for (const OpInfo& info : infos_) {
      by_mnemonic_.emplace(info.mnemonic, &info);
      // The first spelling of an opcode is its plain one.
      by_opcode_.emplace(info.opcode, &info);
    }
  }

  const OpInfo* mnemonic(std::string_view m) const {
    const auto it = by_mnemonic_.find(m);
    return it == by_mnemonic_.end() ? nullptr : it->second;
  }
  const OpInfo* opcode(uint16_t op) const {
    const auto it = by_opcode_.find(op);
    return it == by_opcode_.end() ? nullptr : it->second;
  }

 private:
  static std::string suffix(int type) { return std::string(kSuffixes[static_cast<size_t>(type)]); }

  void add(std::string mnemonic, uint16_t opcode, Operand operand, int type,
           Variant variant = Variant::kPlain) {
    infos_.push_back(
        OpInfo{std::move(mnemonic), opcode, operand, static_cast<uint8_t>(type), variant});
  }

  // Element assignments exist only for the element types 0-2.
  void add_assignments(std::string_view prefix, uint16_t (*opcode)(AssignOperator, unsigned),
                       Operand operand, int max_types) {
    for (const AssignmentRow& row : kAssignments) {
      for (const char digit : row.types) {
        const int t = digit - '0';
        // With max_types 3, the store row "012345" yields only est.i, est.f and est.s.
        if (t >= max_types) continue;
        std::string name(prefix);
        // The plain store gives "st.i"; the add row gives "st.add.i".
        if (!row.name.empty()) name += "." + std::string(row.name);
        add(name + "." + suffix(t), opcode(row.op, static_cast<unsigned>(t)), operand, t);
      }
    }
  }

  std::vector<OpInfo> infos_;
  std::unordered_map<std::string_view, const OpInfo*> by_mnemonic_;
  std::unordered_map<uint16_t, const OpInfo*> by_opcode_;
};

// Built once on first use; initialising a function-local static is thread-safe in C++11 and later.
const Table& table() {
  static const Table instance;
  return instance;
}

}  // namespace

const OpInfo* info_for_mnemonic(std::string_view mnemonic) { return table().mnemonic(mnemonic); }

const OpInfo* info_for_opcode(uint16_t opcode) { return table().opcode(opcode); }

// Rebuilds the mnemonic and looks it up. Types outside the range give nullptr: element type 3 is
// refused because no load.elem.ia exists.
const OpInfo* load_info(bool element, int type) {
  if (type < 0 || type >= (element ? 3 : 6)) return nullptr;
  const std::string name = std::string(element ? "load.elem." : "load.") +
                           std::string(kSuffixes[static_cast<size_t>(type)]);
  return info_for_mnemonic(name);
}

// Returns an empty view for a type outside 0-5.
std::string_view type_keyword(int type) {
  return (type >= 0 && type < 6) ? kTypeKeywords[static_cast<size_t>(type)] : std::string_view();
}

// Exact, case-sensitive match against the six keywords; "Int" gives nullopt.
std::optional<int> type_from_keyword(std::string_view keyword) {
  for (size_t t = 0; t < kTypeKeywords.size(); ++t) {
    if (kTypeKeywords[t] == keyword) return static_cast<int>(t);
  }
  return std::nullopt;
}

}  // namespace vasm
