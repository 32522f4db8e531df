// Bounds-checked little-endian reading of bytes that came from outside (files, sockets). Every
// read either delivers the whole field or fails; after the first failure the reader stays failed,
// so a parser can read a whole record and check once.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace vostel {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
  bool ok() const { return !failed_; }

  bool seek(size_t pos) {
    if (failed_ || pos > data_.size()) return fail();
    pos_ = pos;
    return true;
  }
  bool skip(size_t n) {
    if (n > remaining()) return fail();
    pos_ += n;
    return true;
  }
  bool u8(uint8_t& out) { return read_le(out); }
  bool u16(uint16_t& out) { return read_le(out); }
  bool i16(int16_t& out) { return read_le(out); }
  bool u32(uint32_t& out) { return read_le(out); }
  bool i32(int32_t& out) { return read_le(out); }
  bool f32(float& out) {
    uint32_t bits = 0;
    if (!read_le(bits)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }
  // A view of the next n bytes, which are consumed.
  bool bytes(size_t n, std::span<const uint8_t>& out) {
    if (n > remaining()) return fail();
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  template <typename T>
  bool read_le(T& out) {
    if (sizeof(T) > remaining()) return fail();
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    out = static_cast<T>(v);
    pos_ += sizeof(T);
    return true;
  }
  bool fail() {
    failed_ = true;
    return false;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Decoding of fields already known to be in range.
inline uint16_t load_u16le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t load_u32le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Little-endian writing, for the tools and the engine's own files.
template <typename Bytes>
void put_u16le(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
template <typename Bytes>
void put_u32le(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace vostel
