/*
 * Computes the case-folded file-name hash and the module keystream from the shared CRC table. The
 * keystream is built at compile time. file_name_hash walks the name one character at a time so
 * that only single-byte letters are lowered.
 */
#include "common/name_hash.h"

#include "common/sjis.h"

namespace vostel {
namespace {

constexpr std::array<uint8_t, 1024> make_keystream() {
  std::array<uint8_t, 1024> key{};
  for (size_t i = 0; i < 256; ++i) {
    // Byte b of table entry i goes to position 4 × i + b, low byte first.
    for (size_t b = 0; b < 4; ++b) key[i * 4 + b] = static_cast<uint8_t>(kCrcTable[i] >> (8 * b));
  }
  return key;
}

constexpr std::array<uint8_t, 1024> kKeystream = make_keystream();

}  // namespace

uint32_t file_name_hash(std::string_view file_name) {
  uint32_t reg = 0xFFFFFFFFu;
  for (size_t i = 0; i < file_name.size();) {
    const size_t n = sjis_char_len(file_name, i);
    for (size_t k = 0; k < n; ++k) {
      auto c = static_cast<unsigned char>(file_name[i + k]);
      // Adding 32 maps 'A' to 'Z' onto 'a' to 'z'. The bytes of a double-byte character are hashed
      // unchanged.
      if (n == 1 && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
      reg = kCrcTable[(reg ^ c) & 0xFF] ^ (reg >> 8);
    }
    i += n;
  }
  return ~reg;
}

const std::array<uint8_t, 1024>& module_keystream() { return kKeystream; }

void module_scramble(uint8_t* body, size_t size) {
  // The index wraps every 1024 bytes, so body byte 1024 uses keystream byte 0 again.
  for (size_t i = 0; i < size; ++i) body[i] ^= kKeystream[i & 1023];
}

}  // namespace vostel
