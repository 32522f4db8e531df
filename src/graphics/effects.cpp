/*
 * Applies effects to a rectangle of a page in place; the exception is the mosaic, which draws a
 * source rectangle onto a destination. Each effect clips its rectangle with clip_rect
 * (clip_rect_pair for the mosaic), which reports true when nothing is left; the effect then
 * returns nullopt, and otherwise the rectangle it changed. channels() splits colours into blue,
 * green and red bytes, the order in which full-colour pixels are stored. The level fill reuses
 * blend_level_row on a prebuilt row of the colour, and the mosaic reads through a ReadPlane
 * detached from the destination.
 */
#include "graphics/effects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "graphics/blend.h"
#include "graphics/scratch.h"

namespace vostel {
namespace {

// Blue, green, red of a colour value.
std::array<uint32_t, 3> channels(int32_t colour) {
  // Example: 0x00336699 gives {0x33, 0x66, 0x99}; bits above the low 24 are dropped by the masks.
  return {static_cast<uint32_t>(colour >> 16) & 255, static_cast<uint32_t>(colour >> 8) & 255,
          static_cast<uint32_t>(colour) & 255};
}

uint8_t* pixel_at(Page& page, int32_t x, int32_t y) {
  return page.row(y) + static_cast<size_t>(x) * (page.paletted ? 1 : 3);
}

// Applies `f` to every channel byte of the rectangle of a full-colour page, knowing its channel
// (0 blue, 1 green, 2 red).
template <typename F>
void each_channel(Page& page, const PageRect& r, F&& f) {
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    uint8_t* p = pixel_at(page, r.x, y);
    for (int32_t x = 0; x < r.w; ++x, p += 3) {
      for (int c = 0; c < 3; ++c) p[c] = f(p[c], c);
    }
  }
}

// The sepia tone of one blue, green, red triple (in place).
struct SepiaTone {
  std::array<uint32_t, 3> dark;
  std::array<uint32_t, 3> light;
  std::optional<uint32_t> keep;

  void apply(uint8_t* bgr) const {
    // Weights are green 4, red 2, blue 1, so the largest value is 255 * 7 + 1 = 1786.
    const uint32_t w = bgr[0] + 4u * bgr[1] + 2u * bgr[2] + 1;  // 1 .. 1786
    // k + w is always 2049, so each tone mixes dark and light over 2048. Black (w = 1) gives dark
    // exactly; white gives (263 * dark + 1786 * light) >> 11, which is 222 for dark 0 and light
    // 255.
    const uint32_t k = 2049 - w;
    for (int c = 0; c < 3; ++c) {
      const uint32_t tone = (k * dark[c] + w * light[c]) >> 11;
      if (!keep) {
        bgr[c] = static_cast<uint8_t>(tone);
      } else {
        // h runs 1 .. 256: keep 255 leaves the old byte (256 * old + tone stays below 256 * (old +
        // 1)), and keep 0 gives the tone.
        const uint32_t h = *keep + 1;
        bgr[c] = static_cast<uint8_t>((h * bgr[c] + (257 - h) * tone) / 256);
      }
    }
  }
};

}  // namespace

std::optional<PageRect> box_fill_level(Page& page, PageRect r, int32_t colour, int32_t level) {
  // clip_rect trims r in place and is true when nothing of it lies on the page.
  if (clip_rect(page, r)) return std::nullopt;
  // The level fill is the level copy of a row of the colour.
  const size_t bytes = static_cast<size_t>(r.w) * (page.paletted ? 1 : 3);
  std::vector<uint8_t> fill(bytes);
  if (page.paletted) {
    // On a paletted page only the colour's low byte is used, as an index.
    std::memset(fill.data(), static_cast<uint8_t>(colour), bytes);
  } else {
    const std::array<uint32_t, 3> c = channels(colour);
    // Repeats blue, green, red across the row, matching the pixel layout.
    for (size_t i = 0; i < bytes; ++i) fill[i] = static_cast<uint8_t>(c[i % 3]);
  }
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    blend_level_row(pixel_at(page, r.x, y), fill.data(), bytes, level);
  }
  return r;
}

std::optional<PageRect> box_multiply(Page& page, PageRect r, int32_t colour) {
  if (page.paletted || clip_rect(page, r)) return std::nullopt;
  const std::array<uint32_t, 3> c = channels(colour);
  each_channel(page, r, [&](uint8_t v, int ch) {
    // Channel 255 keeps v, channel 0 gives 0, and channel 127 takes 200 to 100.
    return static_cast<uint8_t>(((c[static_cast<size_t>(ch)] + 1) * v) >> 8);
  });
  return r;
}

std::optional<PageRect> box_reverse(Page& page, PageRect r) {
  if (page.paletted || clip_rect(page, r)) return std::nullopt;
  each_channel(page, r, [](uint8_t v, int) { return static_cast<uint8_t>(255 - v); });
  return r;
}

std::optional<PageRect> sepia(Page& page, PageRect r, int32_t dark, int32_t light,
                              std::optional<int32_t> keep) {
  if (clip_rect(page, r)) return std::nullopt;
  SepiaTone tone{channels(dark), channels(light), std::nullopt};
  // Clamped once here so that apply can assume 0 .. 255.
  if (keep) tone.keep = static_cast<uint32_t>(std::clamp(*keep, 0, 255));
  if (page.paletted) {
    // Palette entries are four bytes apart; apply rewrites the first three bytes of each of the
    // 256 entries.
    for (size_t i = 0; i < 256; ++i) tone.apply(&page.palette[i * 4]);
    return PageRect{0, 0, page.width, page.height};
  }
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    uint8_t* p = pixel_at(page, r.x, y);
    for (int32_t x = 0; x < r.w; ++x, p += 3) tone.apply(p);
  }
  return r;
}

namespace {

// One axis of the mosaic's grid: the blocks' starts and lengths, cut to [start, start + length).
// The grid is centred: the remainder of the length is shared out at both ends.
struct BlockSpan {
  int32_t start;
  int32_t length;
};

std::vector<BlockSpan> mosaic_spans(int32_t start, int32_t length, int32_t block) {
  std::vector<BlockSpan> spans;
  const int64_t end = int64_t{start} + length;
  // The first block starts one block before the centred offset, so a partial block is kept at the
  // start. Example: start 0, length 10, block 4 gives g = -3, 1, 5, 9 and spans [0,1), [1,5),
  // [5,9), [9,10).
  for (int64_t g = start + (length % block) / 2 - int64_t{block}; g < end; g += block) {
    const int64_t from = std::max<int64_t>(g, start);
    const int64_t to = std::min<int64_t>(g + block, end);
    // Drops the empty first span, which occurs when length % block is 0 or 1.
    if (to > from) spans.push_back({static_cast<int32_t>(from), static_cast<int32_t>(to - from)});
  }
  return spans;
}

}  // namespace

std::optional<PageRect> mosaic(const Page& src, PageRect s, Page& dst, PageRect d, int32_t block,
                               const RandomBelow& random_below) {
  if (src.paletted || dst.paletted) return std::nullopt;
  // Sizes below 1 become 1 before clipping.
  s.w = std::max(s.w, 1);
  s.h = std::max(s.h, 1);
  block = std::max(block, 1);
  // clip_rect_pair trims both rectangles, and s and d still share one size afterwards.
  if (clip_rect_pair(src, s, dst, d)) return std::nullopt;
  ReadPlane source(src, s);
  if (!source.detach_from(dst, d)) return std::nullopt;
  // A generator that strays outside its bound still picks a pixel of the block.
  const auto pick = [&](int32_t bound) { return std::clamp(random_below(bound), 0, bound - 1); };
  const std::vector<BlockSpan> cols = mosaic_spans(d.x, d.w, block);
  for (const BlockSpan& row : mosaic_spans(d.y, d.h, block)) {
    for (const BlockSpan& col : cols) {
      std::array<uint32_t, 3> sum{};
      for (int n = 0; n < 3; ++n) {
        const int32_t y = pick(row.length);
        const int32_t x = pick(col.length);
        // Maps the block's offset in the destination back onto the source rectangle.
        const uint8_t* p = source.at(s.x + (col.start - d.x) + x, s.y + (row.start - d.y) + y);
        for (size_t c = 0; c < 3; ++c) sum[c] += p[c];
      }
      // Three bytes sum to at most 765, so their average fits in a byte.
      const uint8_t bgr[3] = {static_cast<uint8_t>(sum[0] / 3), static_cast<uint8_t>(sum[1] / 3),
                              static_cast<uint8_t>(sum[2] / 3)};
      for (int32_t y = row.start; y < row.start + row.length; ++y) {
        uint8_t* out = pixel_at(dst, col.start, y);
        for (int32_t x = 0; x < col.length; ++x) std::memcpy(out + x * 3, bgr, 3);
      }
    }
  }
  return d;
}

}  // namespace vostel
