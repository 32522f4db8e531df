#include "graphics/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "graphics/copy_ops.h"
#include "graphics/scratch.h"

namespace vostel {
namespace {

// The engine's degree, as it always was: slightly off π / 180, so turns keep its exact steps.
constexpr double kRadiansPerDegree = 0.017453292519444445;
constexpr int kFractionBits = 14;
constexpr int64_t kOne = int64_t{1} << kFractionBits;  // 1.0 in the rotation's fixed point
constexpr double kSmallestScale = 0.002;

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// C division of the original: truncating toward zero, as int64_t division does.
int64_t half(int64_t v) { return v / 2; }

using One = std::integral_constant<size_t, 1>;
using Three = std::integral_constant<size_t, 3>;

// Calls `draw` with the bytes of a source pixel, the bytes of a destination pixel and the writer
// of one pixel by the rules of copy_rect, each fixed at compile time so that the pixel loops
// carry no choices.
template <typename Draw>
void with_pixel_writer(const Page& src, const Page& dst, Draw&& draw) {
  if (src.paletted && !dst.paletted) {
    const uint8_t* palette = src.palette.data();
    draw(One{}, Three{}, [palette](uint8_t* out, const uint8_t* in) {
      std::memcpy(out, palette + size_t{*in} * 4, 3);
    });
  } else if (dst.paletted) {
    draw(One{}, One{}, [](uint8_t* out, const uint8_t* in) { *out = *in; });
  } else {
    draw(Three{}, Three{}, [](uint8_t* out, const uint8_t* in) { std::memcpy(out, in, 3); });
  }
}

size_t pixel_bytes(const Page& page) { return page.paletted ? 1 : 3; }

// The whole turns at scale 1: the source copied as it is, centred in the destination.
std::optional<PageRect> centred_copy(const Page& src, const Page* src_alpha, PageRect s, Page& dst,
                                     Page* dst_alpha, const PageRect& d) {
  PageRect to{saturate(int64_t{d.x} + (int64_t{d.w} - s.w + 1) / 2),
              saturate(int64_t{d.y} + (int64_t{d.h} - s.h + 1) / 2), 0, 0};
  if (clip_rect_pair(src, s, dst, to)) return std::nullopt;
  if (!copy_rect(src, s, dst, to)) return std::nullopt;
  if (dst_alpha && rect_on_page(*dst_alpha, to)) {
    if (src_alpha) {
      copy_rect(*src_alpha, s, *dst_alpha, to);
    } else {
      for (int32_t y = to.y; y < to.y + to.h; ++y) {
        std::memset(dst_alpha->row(y) + to.x, 0, static_cast<size_t>(to.w));
      }
    }
  }
  return to;
}

// One axis of clip_rect in 64 bits: false when nothing is left.
bool clip_axis(int64_t& start, int64_t& length, int64_t size) {
  if (start < 0) {
    length += start;
    start = 0;
  }
  if (start + length > size) length = size - start;
  return length > 0;
}

}  // namespace

std::optional<PageRect> rotate_scale_copy(const Page& src, const Page* src_alpha, PageRect s,
                                          Page& dst, Page* dst_alpha, PageRect d, float angle,
                                          float x_scale, float y_scale) {
  if (!std::isfinite(angle) || !std::isfinite(x_scale) || !std::isfinite(y_scale)) {
    return std::nullopt;
  }
  if (std::fabs(x_scale) <= kSmallestScale || std::fabs(y_scale) <= kSmallestScale) {
    return std::nullopt;
  }
  if (!src.paletted && dst.paletted) return std::nullopt;
  const float milli_degrees = angle * 1000.0f;
  if (x_scale == 1.0f && y_scale == 1.0f && std::fabs(milli_degrees) < 9.0e18f &&
      static_cast<int64_t>(milli_degrees) % 360000 == 0) {
    return centred_copy(src, src_alpha, s, dst, dst_alpha, d);
  }

  PageRect c = s;
  PageRect e = d;
  if (clip_rect(src, c) || clip_rect(dst, e)) return std::nullopt;
  if (src_alpha && !(src_alpha->paletted && rect_on_page(*src_alpha, c))) return std::nullopt;
  if (dst_alpha && !(dst_alpha->paletted && rect_on_page(*dst_alpha, e))) return std::nullopt;

  const double theta = static_cast<double>(angle) * -kRadiansPerDegree;
  const double cos_t = std::cos(theta) * kOne;
  const double sin_t = std::sin(theta) * kOne;
  const int64_t ux = static_cast<int64_t>(cos_t / x_scale);
  const int64_t vx = static_cast<int64_t>(sin_t / y_scale);
  const int64_t uy = static_cast<int64_t>(-sin_t / x_scale);
  const int64_t vy = static_cast<int64_t>(cos_t / y_scale);

  // The centres come from the rectangles as given, not as clipped.
  const int64_t uc = (s.x + half(s.w)) * kOne;
  const int64_t vc = (s.y + half(s.h)) * kOne;
  const int64_t tx = d.x + half(d.w) - e.x;
  const int64_t ty = d.y + half(d.h) - e.y;
  int64_t u = uc - ux * tx - uy * ty;
  int64_t v = vc - vx * tx - vy * ty;

  ReadPlane colours(src, c);
  std::optional<ReadPlane> alphas;
  if (src_alpha) alphas.emplace(*src_alpha, c);
  if (!colours.detach_from(dst, e)) return std::nullopt;
  if (alphas && !alphas->detach_from(dst, e)) return std::nullopt;
  if (dst_alpha) {
    if (!colours.detach_from(*dst_alpha, e)) return std::nullopt;
    if (alphas && !alphas->detach_from(*dst_alpha, e)) return std::nullopt;
  }

  const int64_t u_lo = int64_t{c.x} * kOne, u_hi = (int64_t{c.x} + c.w) * kOne;
  const int64_t v_lo = int64_t{c.y} * kOne, v_hi = (int64_t{c.y} + c.h) * kOne;
  const auto inside = [&](int64_t pu, int64_t pv) {
    return pu >= u_lo && pu < u_hi && pv >= v_lo && pv < v_hi;
  };
  // A position inside the clipped source is a multiply-add away from its first pixel.
  const uint8_t* in = colours.at(c.x, c.y);
  const size_t in_stride = static_cast<size_t>(colours.page().stride);
  const uint8_t* alpha_in = alphas ? alphas->at(c.x, c.y) : nullptr;
  const size_t alpha_stride = alphas ? static_cast<size_t>(alphas->page().stride) : 0;
  with_pixel_writer(src, dst, [&](auto in_bytes, auto out_bytes, auto put) {
    for (int32_t i = 0; i < e.h; ++i, u += uy, v += vy) {
      int32_t j = 0;
      int64_t pu = u, pv = v;
      for (; j < e.w && !inside(pu, pv); ++j, pu += ux, pv += vx) {
      }
      uint8_t* out = dst.row(e.y + i) + static_cast<size_t>(e.x + j) * out_bytes;
      uint8_t* out_alpha = dst_alpha ? dst_alpha->row(e.y + i) + e.x + j : nullptr;
      for (; j < e.w && inside(pu, pv); ++j, pu += ux, pv += vx, out += out_bytes) {
        // Inside means non-negative: the shift is the division, rounding down.
        const size_t x = static_cast<size_t>((pu >> kFractionBits) - c.x);
        const size_t y = static_cast<size_t>((pv >> kFractionBits) - c.y);
        put(out, in + y * in_stride + x * in_bytes);
        if (out_alpha) *out_alpha++ = alpha_in ? alpha_in[y * alpha_stride + x] : 0;
      }
    }
  });
  return e;
}

namespace {

// Which source pixel each of `to` destination pixels takes, by the error-counter walks: shrinking
// starts half a source step in and takes a pixel each time the counter runs out; enlarging
// repeats a pixel until the counter says to move on.
std::vector<int32_t> nearest_walk(int64_t from, int64_t to) {
  std::vector<int32_t> pick(static_cast<size_t>(to));
  if (from > to) {
    int64_t e = from / 2;
    size_t n = 0;
    for (int64_t x = 0; x < from && n < pick.size(); ++x) {
      e -= to;
      if (e < 0) {
        pick[n++] = static_cast<int32_t>(x);
        e += from;
      }
    }
  } else {
    int64_t e = to - 1;
    int32_t x = 0;
    for (size_t j = 1; j < pick.size(); ++j) {
      e -= from;
      if (e < 0) {
        ++x;
        e += to;
      }
      pick[j] = x;
    }
  }
  return pick;
}

// The source's clip moves and resizes the destination in proportion, then the destination's
// clip the source. False when nothing is left of either.
bool clip_stretch_axis(int64_t& sp, int64_t& sl, int64_t s_size, int64_t& dp, int64_t& dl,
                       int64_t d_size) {
  int64_t cp = sp, cl = sl;
  if (!clip_axis(cp, cl, s_size)) return false;
  if (cl != sl) {
    if (sp < 0) dp += -sp * dl / sl;
    dl = cl * dl / sl;
  }
  sp = cp;
  sl = cl;
  if (dl <= 0) return false;
  cp = dp;
  cl = dl;
  if (!clip_axis(cp, cl, d_size)) return false;
  if (cl != dl) {
    if (dp < 0) sp += -dp * sl / dl;
    sl = cl * sl / dl;
  }
  dp = cp;
  dl = cl;
  return sl > 0 && dl > 0;
}

}  // namespace

std::optional<PageRect> stretch_copy(const Page& src, PageRect s, Page& dst, PageRect d) {
  if (!src.paletted && dst.paletted) return std::nullopt;
  if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return std::nullopt;
  int64_t sx = s.x, sy = s.y, sw = s.w, sh = s.h;
  int64_t dx = d.x, dy = d.y, dw = d.w, dh = d.h;
  if (!clip_stretch_axis(sx, sw, src.width, dx, dw, dst.width) ||
      !clip_stretch_axis(sy, sh, src.height, dy, dh, dst.height)) {
    return std::nullopt;
  }
  const PageRect from{saturate(sx), saturate(sy), saturate(sw), saturate(sh)};
  const PageRect to{saturate(dx), saturate(dy), saturate(dw), saturate(dh)};
  if (!rect_on_page(src, from) || !rect_on_page(dst, to)) return std::nullopt;

  ReadPlane source(src, from);
  if (!source.detach_from(dst, to)) return std::nullopt;
  const std::vector<int32_t> cols = nearest_walk(from.w, to.w);
  const std::vector<int32_t> rows = nearest_walk(from.h, to.h);
  const size_t out_bytes = pixel_bytes(dst);
  const size_t row_bytes = static_cast<size_t>(to.w) * out_bytes;
  const bool plain_row = from.w == to.w && src.paletted == dst.paletted;
  for (int32_t j = 0; j < to.h; ++j) {
    uint8_t* out = dst.row(to.y + j) + static_cast<size_t>(to.x) * out_bytes;
    if (j > 0 && rows[static_cast<size_t>(j)] == rows[static_cast<size_t>(j) - 1]) {
      std::memcpy(out, out - dst.stride, row_bytes);
      continue;
    }
    const uint8_t* in = source.at(from.x, from.y + rows[static_cast<size_t>(j)]);
    if (plain_row) {
      std::memcpy(out, in, row_bytes);
      continue;
    }
    with_pixel_writer(src, dst, [&](auto in_bytes, auto out_bytes, auto put) {
      for (const int32_t x : cols) {
        put(out, in + static_cast<size_t>(x) * in_bytes);
        out += out_bytes;
      }
    });
  }
  return to;
}

}  // namespace vostel
