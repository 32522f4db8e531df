// The name hash that identifies every script function, variable, built-in and archive member:
// the standard CRC-32 (reflected polynomial 0xEDB88320, register starting at all ones, final
// inversion) over the name's bytes. The module keystream for scrambled modules is derived from
// the same table, so the loader and the assembler share one definition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vostel {

namespace detail {
constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
}  // namespace detail

inline constexpr std::array<uint32_t, 256> kCrcTable = detail::make_crc_table();

// Updates a CRC register over a byte range (no initial or final inversion).
constexpr uint32_t hash_bytes(uint32_t reg, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) reg = kCrcTable[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
  return reg;
}

constexpr uint32_t name_hash(std::string_view name) {
  uint32_t reg = 0xFFFFFFFFu;
  for (const char c : name)
    reg = kCrcTable[(reg ^ static_cast<unsigned char>(c)) & 0xFF] ^ (reg >> 8);
  return ~reg;
}

// Hash of an archive member or indexed file: the file name with extension, letters A-Z lowered
// (Shift-JIS aware: the second byte of a double-byte character is never changed).
uint32_t file_name_hash(std::string_view file_name);

// 1024 bytes: the CRC table's 256 entries as little-endian 32-bit words.
const std::array<uint8_t, 1024>& module_keystream();

// Exclusive-or of a module body with the keystream, starting at keystream byte 0. The same call
// scrambles and unscrambles.
void module_scramble(uint8_t* body, size_t size);

}  // namespace vostel
