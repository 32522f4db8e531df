/*
 * Turns module bytes into a ModuleImage and then into a list of Items. read_module checks the
 * fixed header, the function table and the body length against the file, copies the body and
 * unscrambles the copy when the magic asks for it. decode_body then walks that copy from offset
 * zero, calling decode_one at each position, which looks up the opcode's OpInfo and lets
 * decode_operands read the operand layout it names. Every read goes through a ByteReader, so a
 * short file or a truncated instruction shows up as a false return rather than a read past the
 * end.
 */
#include "vasm/decoder.h"

#include <cstring>

#include "common/byte_reader.h"
#include "common/name_hash.h"

namespace vasm {
namespace {

// Each magic is sixteen bytes with a trailing NUL and is compared whole against the file's first
// sixteen bytes.
constexpr std::string_view kPlainMagic("VostelObjV1.000\0", 16);
constexpr std::string_view kScrambledMagic("VostelObjX1.000\0", 16);

// Operands of one instruction; false when they run past the body.
bool decode_operands(vostel::ByteReader& r, Item& item) {
  uint16_t u16 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  switch (item.info->operand) {
    case Operand::kNone:
      return true;
    case Operand::kInt:
    case Operand::kFloat:
      return r.u32(item.word);
    case Operand::kString:
    case Operand::kBytes:
    case Operand::kTypes:
      return r.u16(u16) && r.bytes(u16, item.bytes);
    case Operand::kLoad:
    case Operand::kElemLoad:
    case Operand::kAssign:
    case Operand::kElemAssign:
      return r.u16(item.triple.flags) && r.u32(item.triple.hash) && r.i16(item.triple.slot);
    case Operand::kJump:
      if (!r.i32(i32)) return false;
      // The offset counts from the end of the operand: an opcode at 10 (2 bytes) with i32 -16
      // leaves pos at 16, so the target is 0; the result may fall outside the body.
      item.targets.push_back(static_cast<int64_t>(r.pos()) + i32);
      return true;
    case Operand::kTable:
      // Checked before reserving, so a huge count in a short body allocates nothing.
      if (!r.u16(u16) || r.remaining() / 4 < u16) return false;
      item.targets.reserve(u16);
      for (uint16_t i = 0; i < u16; ++i) {
        if (!r.i32(i32)) return false;
        // Each entry counts from the position just after that entry, not from the end of the whole
        // table.
        item.targets.push_back(static_cast<int64_t>(r.pos()) + i32);
      }
      return true;
    case Operand::kCall:
      if (!r.u32(item.word) || !r.u32(item.cache) || !r.i16(i16)) return false;
      item.count = i16;
      return true;
    case Operand::kSys:
      if (!r.u32(item.word) || !r.u16(u16)) return false;
      item.count = u16;
      return true;
    case Operand::kLine:
      if (!r.u16(u16)) return false;
      item.word = u16;
      return true;
  }
  return false;
}

bool decode_one(std::span<const uint8_t> body, size_t pos, Item& item) {
  vostel::ByteReader r(body);
  uint16_t opcode = 0;
  // A fresh reader per call seeks to pos, so a failed attempt leaves nothing behind for the try at
  // the next byte.
  if (!r.seek(pos) || !r.u16(opcode)) return false;
  item.info = info_for_opcode(opcode);
  if (!item.info || !decode_operands(r, item)) return false;
  item.offset = static_cast<uint32_t>(pos);
  // size is the number of bytes consumed, which decode_body adds to pos to reach the next
  // instruction.
  item.size = static_cast<uint32_t>(r.pos() - pos);
  return true;
}

}  // namespace

bool read_module(std::span<const uint8_t> file, ModuleImage& out, std::string& error) {
  out = ModuleImage{};
  vostel::ByteReader r(file);
  std::span<const uint8_t> magic;
  uint32_t count = 0;
  if (!r.bytes(16, magic) || !r.i32(out.entry) || !r.u32(out.lines) || !r.u32(count)) {
    error = "truncated module header";
    return false;
  }
  const std::string_view magic_text(reinterpret_cast<const char*>(magic.data()), magic.size());
  if (magic_text != kPlainMagic && magic_text != kScrambledMagic) {
    error = "not a module (bad magic)";
    return false;
  }
  out.scrambled = magic_text == kScrambledMagic;
  // Each table entry is 8 bytes; dividing rather than multiplying keeps a count near 2^32 from
  // overflowing, and once this passes the reads in the loop below cannot fail.
  if (r.remaining() / 8 < count) {
    error = "function table runs past the end of the file";
    return false;
  }
  out.functions.resize(count);
  for (ModuleImage::Function& f : out.functions) {
    r.u32(f.hash);
    r.u32(f.offset);
  }
  uint32_t body_size = 0;
  std::span<const uint8_t> body;
  if (!r.u32(body_size)) {
    error = "truncated module header (body size)";
    return false;
  }
  if (!r.bytes(body_size, body)) {
    error = "body runs past the end of the file";
    return false;
  }
  out.body.assign(body.begin(), body.end());
  // Only the copy is unscrambled; trailer is a view into file itself, so it stays valid only while
  // the caller's bytes do.
  if (out.scrambled) vostel::module_scramble(out.body.data(), out.body.size());
  out.trailer = file.subspan(r.pos());
  return true;
}

std::vector<Item> decode_body(std::span<const uint8_t> body) {
  std::vector<Item> items;
  size_t pos = 0;
  while (pos < body.size()) {
    Item item;
    if (decode_one(body, pos, item)) {
      pos += item.size;
      items.push_back(std::move(item));
      continue;
    }
    // One byte at a time, so that an odd number of stray bytes does not hide the instructions
    // after them.
    if (items.empty() || items.back().info != nullptr) {
      Item raw;
      raw.offset = static_cast<uint32_t>(pos);
      items.push_back(std::move(raw));
    }
    ++items.back().size;
    ++pos;
  }
  return items;
}

}  // namespace vasm
