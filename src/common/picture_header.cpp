/*
 * Recognises the three picture magics and validates the shared 20-byte prefix. picture_header_read
 * reads the magic, width, height and data size in that order through ByteReader, then applies
 * picture_size_check. The RCT and RC8 decoders also call picture_size_check on their own.
 * picture_error_text gives a description for every PictureError.
 */
#include "common/picture_header.h"

#include <algorithm>

#include "common/byte_reader.h"

namespace vostel {

const char* picture_error_text(PictureError error) {
  switch (error) {
    case PictureError::kNone:
      return "no error";
    case PictureError::kTruncated:
      return "the file ends too early";
    case PictureError::kWrongMagic:
      return "not a picture of this format";
    case PictureError::kEmpty:
      return "the picture has no pixels";
    case PictureError::kTooLarge:
      return "the picture is too large";
    case PictureError::kBadName:
      return "the base picture's name is damaged";
    case PictureError::kBadData:
      return "the compressed data are damaged";
  }
  // Reached only for a value outside the enumeration.
  return "unknown error";
}

PictureError picture_size_check(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return PictureError::kEmpty;
  if (width > kPictureSideMax || height > kPictureSideMax) return PictureError::kTooLarge;
  // The product is taken in 64 bits to avoid overflow. Two legal sides can still be refused: 32767
  // × 32767 is about 1.07 billion, far above kPictureMaxPixels (67,108,864).
  if (uint64_t{width} * height > kPictureMaxPixels) return PictureError::kTooLarge;
  return PictureError::kNone;
}

std::optional<PictureHeader> picture_header_read(std::span<const uint8_t> head,
                                                 PictureError* error) {
  auto fail = [&](PictureError why) -> std::optional<PictureHeader> {
    if (error) *error = why;
    return std::nullopt;
  };
  ByteReader in(head);
  std::span<const uint8_t> magic;
  PictureHeader h;
  // All three magics are eight bytes long, so one read serves every comparison.
  if (!in.bytes(kRctPlainMagic.size(), magic)) return fail(PictureError::kTruncated);
  auto is = [&](const std::array<uint8_t, 8>& m) {
    return std::equal(magic.begin(), magic.end(), m.begin());
  };
  if (is(kRctPlainMagic)) {
    h.format = PictureFormat::kRctPlain;
  } else if (is(kRctDifferenceMagic)) {
    h.format = PictureFormat::kRctDifference;
  } else if (is(kRc8Magic)) {
    h.format = PictureFormat::kRc8;
  } else {
    return fail(PictureError::kWrongMagic);
  }
  // The data size is only read here; whether the file holds that much is left to the format
  // readers.
  if (!in.u32(h.width) || !in.u32(h.height) || !in.u32(h.data_size)) {
    return fail(PictureError::kTruncated);
  }
  if (const PictureError size = picture_size_check(h.width, h.height);
      size != PictureError::kNone) {
    return fail(size);
  }
  // Only a successful read clears `error`, so a stale value from an earlier call is overwritten.
  if (error) *error = PictureError::kNone;
  return h;
}

}  // namespace vostel
