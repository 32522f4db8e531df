// Names with a chosen name hash. The engine raises some script events by hash alone; a test script
// registers for them under a name made to have that hash: a readable prefix and four bytes that
// steer the CRC-32 to the wanted value.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/name_hash.h"

namespace vostel::test {

inline std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// `prefix` and four bytes whose name hash is `hash`; none of the four is 0 (the prefix is varied
// until so).
inline std::string name_with_hash(uint32_t hash, const std::string& prefix = "event") {
  const std::array<uint32_t, 256> t = crc_table();
  for (int n = 0;; ++n) {
    const std::string head = prefix + std::to_string(n);
    uint32_t state = ~name_hash(head);
    // The register after four more bytes depends on the table entries they select alone; pick
    // those entries from the top byte down, then the bytes that select them.
    uint32_t want = ~hash;
    std::array<uint8_t, 4> index{};
    for (int i = 3; i >= 0; --i) {
      for (uint32_t k = 0; k < 256; ++k) {
        if ((t[k] >> 24) == (want >> 24)) {
          index[static_cast<size_t>(i)] = static_cast<uint8_t>(k);
          want = (want ^ t[k]) << 8;
          break;
        }
      }
    }
    std::string out = head;
    bool zero = false;
    for (const uint8_t k : index) {
      const auto byte = static_cast<uint8_t>((state ^ k) & 0xFF);
      zero = zero || byte == 0;
      out.push_back(static_cast<char>(byte));
      state = (state >> 8) ^ t[k];
    }
    if (!zero && name_hash(out) == hash) return out;
  }
}

// The text as a vasm string literal, every byte escaped.
inline std::string vasm_literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
    out += buf;
  }
  return out + "\"";
}

}  // namespace vostel::test
