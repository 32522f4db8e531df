/*
 * Converts text between CP932 and UTF-8 through iconv, in an exact form that refuses unconvertible
 * input and a lossy form that puts '?' in its place. Pure ASCII text skips iconv and is returned
 * as it is. is_valid_utf8 checks well-formedness by hand, without iconv.
 */
#include "common/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace vostel {
namespace {

// One conversion through iconv. With `lossy`, an unconvertible or incomplete sequence is replaced
// by '?' and the input is resumed after one byte (or one UTF-8 character).
std::optional<std::string> convert(const char* to, const char* from, std::string_view in,
                                   bool lossy, bool from_utf8) {
  iconv_t cd = iconv_open(to, from);
  // If the converter cannot be opened the result is nullopt, so the lossy wrappers return an empty
  // string.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // The first guess allows three output bytes per input byte plus 8. On E2BIG the buffer doubles
  // and writing resumes at the same offset.
  out.resize(in.size() * 3 + 8);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  bool ok = true;
  while (src_left > 0) {
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Anything but -1 means all the input was converted.
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
      continue;
    }
    if (!lossy) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL: skip one character of the input and write a '?'.
    size_t skip = 1;
    if (from_utf8) {
      const auto lead = static_cast<unsigned char>(*src);
      // The length comes from the lead byte, e.g. 0xE3 skips 3 bytes. A stray continuation byte
      // skips 1, and the skip never runs past the end of the input.
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (skip > src_left) skip = src_left;
    }
    src += skip;
    src_left -= skip;
    // Makes room for the '?' when the buffer is exactly full.
    if (dst_left == 0) {
      const size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
    *dst++ = '?';
    --dst_left;
    // Resets the converter's shift state after the skipped input.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

bool is_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  // ASCII input is returned unchanged, without calling iconv.
  if (is_ascii(cp932)) return std::string(cp932);
  return convert("UTF-8", "CP932", cp932, false, false);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);
  return convert("CP932", "UTF-8", utf8, false, true);
}

std::string cp932_to_utf8_lossy(std::string_view cp932) {
  if (is_ascii(cp932)) return std::string(cp932);
  return convert("UTF-8", "CP932", cp932, true, false).value_or(std::string());
}

std::string utf8_to_cp932_lossy(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);
  return convert("CP932", "UTF-8", utf8, true, true).value_or(std::string());
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // All n continuation bytes must fit: "\xE3\x81" as the whole string has i=0, n=2, size 2, so
    // it fails.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      // E0 80 80 decodes to 0, below 0x800, and ED A0 80 decodes to 0xD800, a surrogate; both are
      // refused here.
      return false;
    }
    i += n + 1;
  }
  return true;
}

}  // namespace vostel
