// Module bytes to the canonical text: the text that assembles back to the same bytes. Layout:
// header directives, then the body with `.function` lines where functions start, labels
// "L_XXXX" (the body offset in hexadecimal) where something jumps, instructions indented.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vasm/decoder.h"
#include "vasm/lexer.h"
#include "vasm/vasm.h"

namespace vasm {
namespace {

constexpr size_t kBytesPerLine = 16;

std::string label_name(uint32_t offset) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "L_%04X", offset);
  return buf;
}

std::string hex_byte_list(std::span<const uint8_t> bytes) {
  std::string out;
  for (const uint8_t b : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, " %02x", b);
    out += buf;
  }
  return out;
}

class Printer {
 public:
  Printer(const ModuleImage& image, const std::vector<Item>& items, const NameTable* names)
      : image_(image), items_(items), names_(names) {}

  std::string run() {
    find_boundaries();
    inline_functions_ = functions_follow_body();
    mark_labels();
    const std::string header = header_text();
    body_text();
    return header + (!header.empty() && !body_.empty() ? "\n" : "") + body_;
  }

 private:
  size_t body_size() const { return image_.body.size(); }

  // Places a label can name: the start of an instruction, any byte of a raw run, the body's end.
  void find_boundaries() {
    boundary_.assign(body_size() + 1, false);
    boundary_[body_size()] = true;
    for (const Item& item : items_) {
      const uint32_t step = item.info ? item.size : 1;
      for (uint32_t k = 0; k < item.size; k += step) boundary_[item.offset + k] = true;
    }
  }
  bool is_boundary(int64_t offset) const {
    return offset >= 0 && offset <= static_cast<int64_t>(body_size()) &&
           boundary_[static_cast<size_t>(offset)];
  }

  // The `.function NAME` lines can stand in the body only when the table lists the functions in
  // body order and each starts at a boundary; otherwise the table is written in the header.
  bool functions_follow_body() const {
    uint32_t previous = 0;
    for (const ModuleImage::Function& f : image_.functions) {
      if (f.offset < previous || !is_boundary(f.offset)) return false;
      previous = f.offset;
    }
    return true;
  }

  void mark_labels() {
    labels_.assign(body_size() + 1, false);
    const auto mark = [this](int64_t offset) {
      if (is_boundary(offset)) labels_[static_cast<size_t>(offset)] = true;
    };
    for (const Item& item : items_) {
      for (const int64_t t : item.targets) mark(t);
    }
    if (image_.entry != -1) mark(image_.entry);
    if (!inline_functions_) {
      for (const ModuleImage::Function& f : image_.functions) mark(f.offset);
    }
  }

  std::string target_text(int64_t offset) const {
    return is_boundary(offset) ? label_name(static_cast<uint32_t>(offset))
                               : "@" + std::to_string(offset);
  }

  std::string header_text() const {
    std::string out;
    if (image_.scrambled) out += ".scrambled\n";
    if (image_.lines != 0) out += ".lines " + std::to_string(image_.lines) + "\n";
    if (image_.entry != -1) out += ".entry " + target_text(image_.entry) + "\n";
    if (!inline_functions_) {
      for (const ModuleImage::Function& f : image_.functions) {
        out += ".function " + format_name(f.hash, names_) + " " + target_text(f.offset) + "\n";
      }
    }
    for (size_t i = 0; i < image_.trailer.size(); i += kBytesPerLine) {
      out += ".trailer" +
             hex_byte_list(image_.trailer.subspan(i).first(
                 std::min(kBytesPerLine, image_.trailer.size() - i))) +
             "\n";
    }
    return out;
  }

  void body_text() {
    for (const Item& item : items_) {
      if (item.info) {
        position(item.offset);
        body_ += "  " + instruction_text(item) + "\n";
      } else {
        raw_text(item);
      }
    }
    position(static_cast<uint32_t>(body_size()));
  }

  // A raw run in lines of up to 16 bytes, broken where a function or a label starts.
  void raw_text(const Item& item) {
    const auto bytes = std::span<const uint8_t>(image_.body).subspan(item.offset, item.size);
    size_t start = 0;
    while (start < bytes.size()) {
      position(static_cast<uint32_t>(item.offset + start));
      size_t end = start + 1;
      while (end < bytes.size() && end - start < kBytesPerLine &&
             !starts_something(item.offset + end)) {
        ++end;
      }
      body_ += "  .bytes" + hex_byte_list(bytes.subspan(start, end - start)) + "\n";
      start = end;
    }
  }

  bool starts_something(size_t offset) const {
    return labels_[offset] || (inline_functions_ && next_function_ < image_.functions.size() &&
                               image_.functions[next_function_].offset == offset);
  }

  // The `.function` lines and the label of a body position.
  void position(uint32_t offset) {
    if (inline_functions_) {
      bool first = true;
      while (next_function_ < image_.functions.size() &&
             image_.functions[next_function_].offset == offset) {
        if (first && !body_.empty()) body_ += "\n";
        first = false;
        body_ += ".function " + format_name(image_.functions[next_function_].hash, names_) + "\n";
        ++next_function_;
      }
    }
    if (labels_[offset]) body_ += label_name(offset) + ":\n";
  }

  std::string instruction_text(const Item& item) const;
  std::string sys_name(uint32_t hash) const;

  const ModuleImage& image_;
  const std::vector<Item>& items_;
  const NameTable* names_;
  std::vector<bool> boundary_;
  std::vector<bool> labels_;
  bool inline_functions_ = true;
  size_t next_function_ = 0;
  std::string body_;
};

// A float whose shortest text reads back as the same bits; NaN, infinities and anything that
// would not survive the trip are written as bits.
std::string float_instruction(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  if (std::isfinite(f)) {
    const std::string text = format_float(f);
    float back = 0;
    uint32_t back_bits = 0;
    if (parse_float(text, back) == FloatParse::kOk) std::memcpy(&back_bits, &back, sizeof back);
    if (back_bits == bits) return "push.f " + text;
  }
  return "push.f.bits " + hex32(bits);
}

std::string Printer::sys_name(uint32_t hash) const {
  if (names_) {
    if (const std::string* name = names_->builtin(hash)) return *name;
    // A full name reads back as one only when it starts with '$'; other words are short names.
    const std::string* full = names_->full_name(hash);
    if (full && full->starts_with('$')) return *full;
  }
  return hex32(hash);
}

std::string Printer::instruction_text(const Item& item) const {
  const OpInfo& info = *item.info;
  const std::string& m = info.mnemonic;
  switch (info.operand) {
    case Operand::kNone:
      return m;
    case Operand::kInt:
      return m + " " + std::to_string(static_cast<int32_t>(item.word));
    case Operand::kFloat:
      return float_instruction(item.word);
    case Operand::kString:
      if (!item.bytes.empty() && item.bytes.back() == 0) {
        return "push.s " + quote_bytes(item.bytes.first(item.bytes.size() - 1));
      }
      return "push.s.raw " + quote_bytes(item.bytes);
    case Operand::kBytes:
      return m + " " + quote_bytes(item.bytes);
    case Operand::kLoad:
    case Operand::kElemLoad:
    case Operand::kAssign:
    case Operand::kElemAssign:
      return format_triple_instruction(info, item.triple, names_);
    case Operand::kTypes: {
      std::string out = m;
      for (const uint8_t t : item.bytes) {
        out += " " + (t < 6 ? std::string(type_keyword(t)) : std::to_string(t));
      }
      return out;
    }
    case Operand::kJump:
    case Operand::kTable: {
      std::string out = m;
      for (const int64_t t : item.targets) out += " " + target_text(t);
      return out;
    }
    case Operand::kCall:
      return m + " " + format_name(item.word, names_) + " " + std::to_string(item.count) +
             (item.cache != 0 ? " cache=" + hex32(item.cache) : "");
    case Operand::kSys:
      return m + " " + sys_name(item.word) + " " + std::to_string(item.count);
    case Operand::kLine:
      return m + " " + std::to_string(item.word);
  }
  return m;
}

}  // namespace

Disassembled disassemble(std::span<const uint8_t> module, const NameTable* names) {
  Disassembled result;
  ModuleImage image;
  if (!read_module(module, image, result.error)) return result;
  const std::vector<Item> items = decode_body(image.body);
  result.text = Printer(image, items, names).run();
  result.ok = true;
  return result;
}

}  // namespace vasm
