/*
 * Decodes RCT pictures, full colour at three bytes a pixel. rct_read_header reads the prefix, for
 * a difference picture also the length-prefixed base name, records where the data start, and
 * refuses sizes the file cannot supply. rct_decompress_into expands the data from data_offset into
 * a caller buffer; rct_decompress sizes a vector for it, and rct_decode chains the header read and
 * the decompression. The code scheme follows RC8, with runs and distances counted in three-byte
 * pixels.
 */
#include "common/rct.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"

namespace vostel {
namespace {

// The most pixels one byte of compressed data can stand for: a three-byte copy code repeats up
// to 65539 pixels. A header that claims more than its data could ever fill is refused at once.
constexpr uint64_t kPixelsPerByte = 21847;

// Stores the reason when a pointer is given and returns false.
bool fail(RctError* error, RctError what) {
  if (error) *error = what;
  return false;
}

// The back-reference of a copy code, in pixels before the output position.
int64_t distance(uint32_t index, int64_t w) {
  // Indices 0 to 5 are the six pixels before. Indices 6 to 12 lie on the row above (3 - W to -3 -
  // W), 13 to 19 two rows up, and 20 to 26 three rows up. Indices 27 to 31 lie four rows up, from
  // 2 - 4W to -2 - 4W.
  static constexpr int8_t kNear[6] = {-1, -2, -3, -4, -5, -6};
  if (index < 6) return kNear[index];
  if (index < 13) return 3 - static_cast<int64_t>(index - 6) - w;
  if (index < 20) return 3 - static_cast<int64_t>(index - 13) - 2 * w;
  if (index < 27) return 3 - static_cast<int64_t>(index - 20) - 3 * w;
  return 2 - static_cast<int64_t>(index - 27) - 4 * w;
}

}  // namespace

std::optional<RctHeader> rct_read_header(std::span<const uint8_t> file, RctError* error) {
  auto refuse = [&](RctError why) -> std::optional<RctHeader> {
    fail(error, why);
    return std::nullopt;
  };
  ByteReader in(file);
  std::span<const uint8_t> magic;
  RctHeader h;
  if (!in.bytes(kRctPlainMagic.size(), magic)) return refuse(RctError::kTruncated);
  if (std::equal(magic.begin(), magic.end(), kRctPlainMagic.begin())) {
    h.kind = RctKind::kPlain;
  } else if (std::equal(magic.begin(), magic.end(), kRctDifferenceMagic.begin())) {
    h.kind = RctKind::kDifference;
  } else {
    return refuse(RctError::kWrongMagic);
  }
  if (!in.u32(h.width) || !in.u32(h.height) || !in.u32(h.data_size)) {
    return refuse(RctError::kTruncated);
  }
  if (h.kind == RctKind::kDifference) {
    uint16_t length = 0;
    std::span<const uint8_t> name;
    // A length that reaches past the end of the file is refused as kTruncated before the name is
    // examined.
    if (!in.u16(length) || !in.bytes(length, name)) return refuse(RctError::kTruncated);
    // The length counts the terminating zero, which must be the name's only one.
    const auto* chars = reinterpret_cast<const char*>(name.data());
    // Example: "base.rct" is stored with length 9 and ends in a zero, so strlen gives 8 = length -
    // 1. An embedded zero shortens strlen and is refused. Testing length == 0 first keeps
    // name[length - 1] in range.
    if (length == 0 || length > kRctBaseNameMax + 1 || name[length - 1] != 0 ||
        std::strlen(chars) != size_t{length} - 1) {
      return refuse(RctError::kBadName);
    }
    h.base_name.assign(chars, size_t{length} - 1);
  }
  // For a plain picture the data start right after the 20-byte prefix; for a difference picture
  // they start after the name.
  h.data_offset = in.pos();
  if (const RctError size = picture_size_check(h.width, h.height); size != RctError::kNone) {
    return refuse(size);
  }
  // The data must fit in the bytes that follow the header.
  if (in.remaining() < h.data_size) return refuse(RctError::kTruncated);
  // The first pixel takes three bytes of its own.
  if (h.data_size < 3) return refuse(RctError::kBadData);
  const uint64_t pixels = uint64_t{h.width} * h.height;
  // The first pixel takes three bytes and each later byte stands for at most kPixelsPerByte
  // pixels, so data_size 3 allows only a 1 × 1 picture.
  if (pixels - 1 > (uint64_t{h.data_size} - 3) * kPixelsPerByte) {
    return refuse(RctError::kTooLarge);
  }
  return h;
}

bool rct_decompress_into(const RctHeader& header, std::span<const uint8_t> file,
                         std::span<uint8_t> out, RctError* error) {
  if (const RctError size = picture_size_check(header.width, header.height);
      size != RctError::kNone) {
    return fail(error, size);
  }
  if (out.size() != uint64_t{header.width} * header.height * 3) {
    return fail(error, RctError::kTooLarge);
  }
  // Testing the offset first keeps the subtraction from wrapping.
  if (header.data_offset > file.size() || file.size() - header.data_offset < header.data_size) {
    return fail(error, RctError::kTruncated);
  }
  const std::span<const uint8_t> data = file.subspan(header.data_offset, header.data_size);
  if (data.size() < 3) return fail(error, RctError::kBadData);
  const auto w = static_cast<int64_t>(header.width);
  const size_t end = out.size();
  uint8_t* const o = out.data();
  // The first pixel's blue, green and red are stored as they are.
  std::memcpy(o, data.data(), 3);
  size_t i = 3;
  size_t p = 3;
  auto u16_at = [&](size_t at, uint64_t& n) {
    if (data.size() - at < 2) return false;
    n = load_u16le(&data[at]);
    return true;
  };
  while (i < end) {
    if (p >= data.size()) return fail(error, RctError::kBadData);
    const uint8_t c = data[p++];
    uint64_t n = 0;
    // A copy code: bits 0 and 1 give the run (3 means a 16-bit count plus 4, up to 65,539 pixels),
    // and bits 2 to 6 pick one of 32 distances. Example: 0x85 gives 2 pixels from index 1, which
    // is 6 bytes back, and copies 6 bytes.
    if (c >= 0x80) {
      n = c & 3u;
      if (n == 3) {
        if (!u16_at(p, n)) return fail(error, RctError::kBadData);
        n += 4;
        p += 2;
      } else {
        n += 1;
      }
      // Distances count pixels; multiplying by 3 turns them into bytes, so every reference lands
      // on a pixel boundary.
      const int64_t back = -3 * distance((c >> 2) & 31u, w);
      const uint64_t bytes = 3 * n;
      // A reference must lie before the output position, inside the picture, and the run must
      // end inside it.
      if (back <= 0 || static_cast<uint64_t>(back) > i || bytes > end - i) {
        return fail(error, RctError::kBadData);
      }
      copy_back_reference(o, i, static_cast<size_t>(back), static_cast<size_t>(bytes));
      i += bytes;
    } else {
      // Literal runs count pixels as well: 1 to 127, or with 0x7F a 16-bit count plus 128. Each
      // pixel is three data bytes.
      if (c == 0x7F) {
        if (!u16_at(p, n)) return fail(error, RctError::kBadData);
        n += 128;
        p += 2;
      } else {
        n = uint64_t{c} + 1;
      }
      const uint64_t bytes = 3 * n;
      if (bytes > end - i || bytes > data.size() - p) return fail(error, RctError::kBadData);
      std::memcpy(o + i, data.data() + p, bytes);
      p += bytes;
      i += bytes;
    }
  }
  if (error) *error = RctError::kNone;
  return true;
}

bool rct_decompress(const RctHeader& header, std::span<const uint8_t> file,
                    std::vector<uint8_t>& bgr, RctError* error) {
  if (const RctError size = picture_size_check(header.width, header.height);
      size != RctError::kNone) {
    // Clearing means the vector never keeps pixels of an earlier picture after a refused size.
    bgr.clear();
    return fail(error, size);
  }
  bgr.assign(static_cast<size_t>(uint64_t{header.width} * header.height * 3), 0);
  return rct_decompress_into(header, file, bgr, error);
}

std::optional<RctPicture> rct_decode(std::span<const uint8_t> file, RctError* error) {
  auto header = rct_read_header(file, error);
  if (!header) return std::nullopt;
  // The header is moved into the picture, so decompression reads picture.header and not the
  // moved-from value.
  RctPicture picture{std::move(*header), {}};
  if (!rct_decompress(picture.header, file, picture.bgr, error)) return std::nullopt;
  return picture;
}

}  // namespace vostel
