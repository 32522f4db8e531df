#include "vasm/opcodes.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace vasm {
namespace {

constexpr std::array<std::string_view, 6> kSuffixes = {"i", "f", "s", "ia", "fa", "sa"};
constexpr std::array<std::string_view, 6> kTypeKeywords = {"int",   "float",   "str",
                                                           "int[]", "float[]", "str[]"};

// Operators are numbered as the opcodes count them (0x100 + 8 * number + type); each lists the
// operand types it exists for.
struct OperatorRow {
  std::string_view name;
  int number;
  std::string_view types;  // one digit per type
};
constexpr std::array<OperatorRow, 22> kOperators = {{
    {"mul", 0, "01"},     {"div", 1, "01"},   {"mod", 2, "0"},   {"add", 3, "012"},
    {"sub", 4, "01"},     {"shr", 5, "0"},    {"shl", 6, "0"},   {"le", 7, "01"},
    {"lt", 8, "012"},     {"ge", 9, "01"},    {"gt", 10, "012"}, {"eq", 11, "012345"},
    {"ne", 12, "012345"}, {"xor", 13, "0"},   {"and", 14, "0"},  {"or", 15, "0"},
    {"bitand", 16, "0"},  {"bitor", 17, "0"}, {"not", 18, "01"}, {"bitnot", 19, "0"},
    {"neg", 20, "01"},    {"plus", 21, "01"},
}};

// Assignment operators: opcode base + 8 * number + type; an empty name is the plain store.
constexpr std::array<OperatorRow, 11> kAssignments = {{
    {"", 0, "012345"},
    {"mul", 1, "01"},
    {"div", 2, "01"},
    {"mod", 3, "0"},
    {"add", 4, "012"},
    {"sub", 5, "01"},
    {"shl", 6, "0"},
    {"shr", 7, "0"},
    {"bitand", 8, "0"},
    {"xor", 9, "0"},
    {"bitor", 10, "0"},
}};
constexpr uint16_t kKeptAssign = 0x1B0;
constexpr uint16_t kKeptElemAssign = 0x270;
constexpr uint16_t kRemovedDelta = 0x60;

struct Simple {
  std::string_view mnemonic;
  uint16_t opcode;
  Operand operand;
  Variant variant = Variant::kPlain;
};
constexpr std::array<Simple, 37> kSimple = {{
    {"push.i", 0x800, Operand::kInt},
    {"push.s", 0x801, Operand::kString},
    {"push.s.raw", 0x801, Operand::kString, Variant::kRawString},
    {"push.f", 0x803, Operand::kFloat},
    {"push.f.bits", 0x803, Operand::kFloat, Variant::kFloatBits},
    {"pop", 0x82F, Operand::kNone},
    {"to.i", 0x83E, Operand::kNone},
    {"to.f", 0x83F, Operand::kNone},
    {"locals", 0x829, Operand::kTypes},
    {"args", 0x836, Operand::kTypes},
    {"jmp", 0x82C, Operand::kJump},
    {"jt", 0x82D, Operand::kJump},
    {"jf", 0x82E, Operand::kJump},
    {"switch", 0x850, Operand::kTable},
    {"call", 0x80F, Operand::kCall},
    {"callp", 0x810, Operand::kCall},
    {"ret", 0x82B, Operand::kNone},
    {"sys", 0x834, Operand::kSys},
    {"sysp", 0x835, Operand::kSys},
    {"line", 0x83A, Operand::kLine},
    {"case.set", 0x830, Operand::kJump},
    {"case.eq", 0x831, Operand::kJump},
    {"case.lt", 0x832, Operand::kJump},
    {"case.gt", 0x833, Operand::kJump},
    {"case.ge", 0x838, Operand::kJump},
    {"case.le", 0x839, Operand::kJump},
    {"skip.decide", 0x83B, Operand::kJump},
    {"skip.middle", 0x83C, Operand::kJump},
    {"skip.cancel", 0x83D, Operand::kJump},
    {"skip.all", 0x843, Operand::kJump},
    {"skip.clear", 0x844, Operand::kNone},
    {"break.set", 0x845, Operand::kJump},
    {"break", 0x846, Operand::kNone},
    {"exit.set", 0x847, Operand::kJump},
    {"text", 0x840, Operand::kBytes},
    {"show", 0x841, Operand::kNone},
    {"ctrl", 0x842, Operand::kBytes},
}};

class Table {
 public:
  Table() {
    // Reserved up front: the maps below point into the vector.
    infos_.reserve(256);
    for (const Simple& s : kSimple) add(std::string(s.mnemonic), s.opcode, s.operand, 0, s.variant);
    for (int t = 0; t < 6; ++t) add("load." + suffix(t), 0x802, Operand::kLoad, t);
    for (int t = 0; t < 3; ++t) add("load.elem." + suffix(t), 0x837, Operand::kElemLoad, t);
    for (const OperatorRow& op : kOperators) {
      for (const char digit : op.types) {
        const int t = digit - '0';
        add(std::string(op.name) + "." + suffix(t),
            static_cast<uint16_t>(0x100 + 8 * op.number + t), Operand::kNone, t);
      }
    }
    add_assignments("st", kKeptAssign, Operand::kAssign, 6);
    add_assignments("stp", kKeptAssign + kRemovedDelta, Operand::kAssign, 6);
    add_assignments("est", kKeptElemAssign, Operand::kElemAssign, 3);
    add_assignments("estp", kKeptElemAssign + kRemovedDelta, Operand::kElemAssign, 3);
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
  void add_assignments(std::string_view prefix, uint16_t base, Operand operand, int max_types) {
    for (const OperatorRow& op : kAssignments) {
      for (const char digit : op.types) {
        const int t = digit - '0';
        if (t >= max_types) continue;
        std::string name(prefix);
        if (!op.name.empty()) name += "." + std::string(op.name);
        add(name + "." + suffix(t), static_cast<uint16_t>(base + 8 * op.number + t), operand, t);
      }
    }
  }

  std::vector<OpInfo> infos_;
  std::unordered_map<std::string_view, const OpInfo*> by_mnemonic_;
  std::unordered_map<uint16_t, const OpInfo*> by_opcode_;
};

const Table& table() {
  static const Table instance;
  return instance;
}

}  // namespace

const OpInfo* info_for_mnemonic(std::string_view mnemonic) { return table().mnemonic(mnemonic); }

const OpInfo* info_for_opcode(uint16_t opcode) { return table().opcode(opcode); }

const OpInfo* load_info(bool element, int type) {
  if (type < 0 || type >= (element ? 3 : 6)) return nullptr;
  const std::string name = std::string(element ? "load.elem." : "load.") +
                           std::string(kSuffixes[static_cast<size_t>(type)]);
  return info_for_mnemonic(name);
}

std::string_view type_keyword(int type) {
  return (type >= 0 && type < 6) ? kTypeKeywords[static_cast<size_t>(type)] : std::string_view();
}

std::optional<int> type_from_keyword(std::string_view keyword) {
  for (size_t t = 0; t < kTypeKeywords.size(); ++t) {
    if (kTypeKeywords[t] == keyword) return static_cast<int>(t);
  }
  return std::nullopt;
}

}  // namespace vasm
