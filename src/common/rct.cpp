#include "common/rct.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/byte_reader.h"

namespace vostel {
namespace {

// "霧笛" in Shift-JIS, then the kind.
constexpr std::array<uint8_t, 8> kPlainMagic = {0x96, 0xB6, 0x93, 0x4A, 'T', 'C', '0', '0'};
constexpr std::array<uint8_t, 8> kDifferenceMagic = {0x96, 0xB6, 0x93, 0x4A, 'T', 'C', '0', '1'};

// The most pixels one byte of compressed data can stand for: a three-byte copy code repeats up
// to 65539 pixels. A header that claims more than its data could ever fill is refused at once.
constexpr uint64_t kPixelsPerByte = 21847;

bool fail(RctError* error, RctError what) {
  if (error) *error = what;
  return false;
}

// The back-reference of a copy code, in pixels before the output position.
int64_t distance(uint32_t index, int64_t w) {
  static constexpr int8_t kNear[6] = {-1, -2, -3, -4, -5, -6};
  if (index < 6) return kNear[index];
  if (index < 13) return 3 - static_cast<int64_t>(index - 6) - w;
  if (index < 20) return 3 - static_cast<int64_t>(index - 13) - 2 * w;
  if (index < 27) return 3 - static_cast<int64_t>(index - 20) - 3 * w;
  return 2 - static_cast<int64_t>(index - 27) - 4 * w;
}

}  // namespace

const char* rct_error_text(RctError error) {
  switch (error) {
    case RctError::kNone:
      return "no error";
    case RctError::kTruncated:
      return "the file ends too early";
    case RctError::kNotRct:
      return "not an RCT picture";
    case RctError::kEmpty:
      return "the picture has no pixels";
    case RctError::kTooLarge:
      return "the picture is too large";
    case RctError::kBadData:
      return "the compressed data are damaged";
  }
  return "unknown error";
}

std::optional<RctHeader> rct_read_header(std::span<const uint8_t> file, RctError* error) {
  ByteReader in(file);
  std::span<const uint8_t> magic;
  RctHeader h;
  if (!in.bytes(kPlainMagic.size(), magic)) {
    fail(error, RctError::kTruncated);
    return std::nullopt;
  }
  if (std::equal(magic.begin(), magic.end(), kPlainMagic.begin())) {
    h.kind = RctKind::kPlain;
  } else if (std::equal(magic.begin(), magic.end(), kDifferenceMagic.begin())) {
    h.kind = RctKind::kDifference;
  } else {
    fail(error, RctError::kNotRct);
    return std::nullopt;
  }
  if (!in.u32(h.width) || !in.u32(h.height) || !in.u32(h.data_size)) {
    fail(error, RctError::kTruncated);
    return std::nullopt;
  }
  if (h.kind == RctKind::kDifference) {
    uint16_t length = 0;
    std::span<const uint8_t> name;
    if (!in.u16(length) || !in.bytes(length, name)) {
      fail(error, RctError::kTruncated);
      return std::nullopt;
    }
    // The length counts the terminating zero, which must be the name's only one.
    const auto* chars = reinterpret_cast<const char*>(name.data());
    if (length == 0 || length > kRctBaseNameMax + 1 || name[length - 1] != 0 ||
        std::strlen(chars) != size_t{length} - 1) {
      fail(error, RctError::kBadData);
      return std::nullopt;
    }
    h.base_name.assign(chars, size_t{length} - 1);
  }
  h.data_offset = in.pos();
  if (h.width == 0 || h.height == 0) {
    fail(error, RctError::kEmpty);
    return std::nullopt;
  }
  const uint64_t pixels = uint64_t{h.width} * h.height;
  if (pixels > kRctMaxPixels) {
    fail(error, RctError::kTooLarge);
    return std::nullopt;
  }
  if (in.remaining() < h.data_size) {
    fail(error, RctError::kTruncated);
    return std::nullopt;
  }
  // The first pixel takes three bytes of its own.
  if (h.data_size < 3) {
    fail(error, RctError::kBadData);
    return std::nullopt;
  }
  if (pixels - 1 > (uint64_t{h.data_size} - 3) * kPixelsPerByte) {
    fail(error, RctError::kTooLarge);
    return std::nullopt;
  }
  return h;
}

bool rct_decompress(const RctHeader& header, std::span<const uint8_t> file,
                    std::vector<uint8_t>& bgr, RctError* error) {
  if (header.data_offset > file.size() || file.size() - header.data_offset < header.data_size) {
    return fail(error, RctError::kTruncated);
  }
  const std::span<const uint8_t> data = file.subspan(header.data_offset, header.data_size);
  const uint64_t total = uint64_t{header.width} * header.height * 3;
  if (header.width == 0 || header.height == 0) return fail(error, RctError::kEmpty);
  if (total > kRctMaxPixels * 3) return fail(error, RctError::kTooLarge);
  if (data.size() < 3) return fail(error, RctError::kBadData);
  bgr.assign(static_cast<size_t>(total), 0);
  const auto w = static_cast<int64_t>(header.width);
  const size_t end = bgr.size();
  std::copy_n(data.begin(), 3, bgr.begin());
  size_t i = 3;
  size_t p = 3;
  auto u16_at = [&](size_t at, uint64_t& out) {
    if (data.size() - at < 2) return false;
    out = load_u16le(&data[at]);
    return true;
  };
  while (i < end) {
    if (p >= data.size()) return fail(error, RctError::kBadData);
    const uint8_t c = data[p++];
    uint64_t n = 0;
    if (c >= 0x80) {
      n = c & 3u;
      if (n == 3) {
        if (!u16_at(p, n)) return fail(error, RctError::kBadData);
        n += 4;
        p += 2;
      } else {
        n += 1;
      }
      const int64_t back = -3 * distance((c >> 2) & 31u, w);
      const uint64_t bytes = 3 * n;
      // A reference must lie before the output position, inside the picture, and the run must
      // end inside it.
      if (back <= 0 || static_cast<uint64_t>(back) > i || bytes > end - i) {
        return fail(error, RctError::kBadData);
      }
      // Byte by byte: a reference closer than the run repeats the bytes just written.
      for (size_t from = i - static_cast<size_t>(back), k = 0; k < bytes; ++k) {
        bgr[i++] = bgr[from++];
      }
    } else {
      if (c == 0x7F) {
        if (!u16_at(p, n)) return fail(error, RctError::kBadData);
        n += 128;
        p += 2;
      } else {
        n = uint64_t{c} + 1;
      }
      const uint64_t bytes = 3 * n;
      if (bytes > end - i || bytes > data.size() - p) return fail(error, RctError::kBadData);
      std::copy_n(data.begin() + static_cast<ptrdiff_t>(p), bytes,
                  bgr.begin() + static_cast<ptrdiff_t>(i));
      p += bytes;
      i += bytes;
    }
  }
  if (error) *error = RctError::kNone;
  return true;
}

std::optional<RctPicture> rct_decode(std::span<const uint8_t> file, RctError* error) {
  auto header = rct_read_header(file, error);
  if (!header) return std::nullopt;
  RctPicture picture{std::move(*header), {}};
  if (!rct_decompress(picture.header, file, picture.bgr, error)) return std::nullopt;
  return picture;
}

}  // namespace vostel
