/*
 * Decodes RC8 pictures. rc8_read_header builds on picture_header_read, copies the palette, and
 * refuses a header whose data lie outside the file or cannot fill the picture. rc8_decompress_into
 * then expands the data into a caller buffer of width × height indices. The first data byte is the
 * first pixel; each later code byte starts either a literal run taken from the data or a copy from
 * the output already written. rc8_decode allocates the buffer and runs both steps.
 */
#include "common/rc8.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"

namespace vostel {
namespace {

// The most pixels one byte of compressed data can stand for: a three-byte copy code repeats up
// to 65545 pixels. A header that claims more than its data could ever fill is refused at once.
constexpr uint64_t kPixelsPerByte = 21849;

// Stores the reason when a pointer is given and returns false, so each failure is a single return.
bool fail(PictureError* error, PictureError what) {
  if (error) *error = what;
  return false;
}

// The back-reference of a copy code, in pixels before the output position.
int64_t distance(uint32_t index, int64_t w) {
  // Indices 0 to 3 are the four pixels just before. Indices 4 to 10 lie on the row above, from 3 -
  // W to -3 - W; with W = 640, index 4 gives -637 and index 10 gives -643.
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
      return -1 - static_cast<int64_t>(index);
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
      return 3 - static_cast<int64_t>(index - 4) - w;
    default:
      break;
  }
  // 11 ... 15: 2-2W, 1-2W, -2W, -1-2W, -2-2W.
  return 2 - static_cast<int64_t>(index - 11) - 2 * w;
}

}  // namespace

std::optional<Rc8Header> rc8_read_header(std::span<const uint8_t> file, PictureError* error) {
  auto refuse = [&](PictureError why) -> std::optional<Rc8Header> {
    fail(error, why);
    return std::nullopt;
  };
  const auto prefix = picture_header_read(file, error);
  if (!prefix) return std::nullopt;
  if (prefix->format != PictureFormat::kRc8) return refuse(PictureError::kWrongMagic);
  // The whole palette must be present before it is copied.
  if (file.size() < kRc8HeaderSize) return refuse(PictureError::kTruncated);
  Rc8Header h;
  h.width = prefix->width;
  h.height = prefix->height;
  h.data_size = prefix->data_size;
  std::memcpy(h.palette.data(), file.data() + kPictureHeaderPrefix, h.palette.size());
  // The file is at least kRc8HeaderSize bytes here, so the subtraction cannot wrap, unlike adding
  // the header size to data_size.
  if (file.size() - kRc8HeaderSize < h.data_size) return refuse(PictureError::kTruncated);
  // The first pixel takes a byte of its own.
  if (h.data_size < 1) return refuse(PictureError::kBadData);
  const uint64_t pixels = uint64_t{h.width} * h.height;
  // After the first byte, each byte stands for at most kPixelsPerByte pixels. Example: data_size 1
  // allows only a one-pixel picture, and data_size 2 allows up to 21,850 pixels. The size check
  // has made pixels at least 1.
  if (pixels - 1 > (uint64_t{h.data_size} - 1) * kPixelsPerByte) {
    return refuse(PictureError::kTooLarge);
  }
  if (error) *error = PictureError::kNone;
  return h;
}

bool rc8_decompress_into(const Rc8Header& header, std::span<const uint8_t> file,
                         std::span<uint8_t> out, PictureError* error) {
  // The header is taken as given, so its size and data range are checked again before any write.
  if (const PictureError size = picture_size_check(header.width, header.height);
      size != PictureError::kNone) {
    return fail(error, size);
  }
  // A buffer of any other size is refused rather than overrun or left partly unfilled.
  if (out.size() != uint64_t{header.width} * header.height) {
    return fail(error, PictureError::kTooLarge);
  }
  if (file.size() < kRc8HeaderSize || file.size() - kRc8HeaderSize < header.data_size) {
    return fail(error, PictureError::kTruncated);
  }
  const std::span<const uint8_t> data = file.subspan(kRc8HeaderSize, header.data_size);
  if (data.empty()) return fail(error, PictureError::kBadData);
  const auto w = static_cast<int64_t>(header.width);
  const size_t end = out.size();
  uint8_t* const o = out.data();
  o[0] = data[0];
  size_t i = 1;
  size_t p = 1;
  auto u16_at = [&](size_t at, uint64_t& n) {
    // p never exceeds data.size() when this is called, so the subtraction cannot wrap.
    if (data.size() - at < 2) return false;
    n = load_u16le(&data[at]);
    return true;
  };
  while (i < end) {
    if (p >= data.size()) return fail(error, PictureError::kBadData);
    const uint8_t c = data[p++];
    uint64_t n = 0;
    // A set high bit marks a copy code. Bits 0 to 2 give the run (7 means a 16-bit count follows)
    // and bits 3 to 6 pick the distance. Example: 0x9A gives run 2 + 3 = 5 pixels and index 3,
    // which is 4 pixels back.
    if (c >= 0x80) {
      n = c & 7u;
      if (n == 7) {
        if (!u16_at(p, n)) return fail(error, PictureError::kBadData);
        // The 16-bit form gives 10 to 65,545 pixels, continuing after the short form's 3 to 9.
        n += 10;
        p += 2;
      } else {
        n += 3;
      }
      const int64_t back = -distance((c >> 3) & 15u, w);
      // A reference must lie before the output position, inside the picture, and the run must
      // end inside it.
      if (back <= 0 || static_cast<uint64_t>(back) > i || n > end - i) {
        return fail(error, PictureError::kBadData);
      }
      copy_back_reference(o, i, static_cast<size_t>(back), static_cast<size_t>(n));
      i += n;
    } else {
      // Codes 0x00 to 0x7E are literal runs of 1 to 127 bytes. 0x7F takes a 16-bit count plus 128,
      // up to 65,663 bytes.
      if (c == 0x7F) {
        if (!u16_at(p, n)) return fail(error, PictureError::kBadData);
        n += 128;
        p += 2;
      } else {
        n = uint64_t{c} + 1;
      }
      // Both the output and the remaining data must hold the whole run.
      if (n > end - i || n > data.size() - p) return fail(error, PictureError::kBadData);
      std::memcpy(o + i, data.data() + p, n);
      p += n;
      i += n;
    }
  }
  if (error) *error = PictureError::kNone;
  return true;
}

std::optional<Rc8Picture> rc8_decode(std::span<const uint8_t> file, PictureError* error) {
  auto header = rc8_read_header(file, error);
  if (!header) return std::nullopt;
  Rc8Picture picture{*header, {}};
  // The header check has already bounded this allocation to at most kPictureMaxPixels bytes.
  picture.indices.assign(static_cast<size_t>(uint64_t{header->width} * header->height), 0);
  if (!rc8_decompress_into(picture.header, file, picture.indices, error)) return std::nullopt;
  return picture;
}

}  // namespace vostel
