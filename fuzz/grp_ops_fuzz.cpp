// Hostile arguments to the graphic operations, as a script may pass them: any rectangle, level,
// angle, scale or block size, pages of either kind with alpha pages of any size, the same page
// as source and destination. No operation may read or write outside a page, divide by zero or
// overflow, whatever it is given, clipped by its caller or not.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "graphics/alpha_table.h"
#include "graphics/copy_ops.h"
#include "graphics/effects.h"
#include "graphics/transform.h"

namespace {

using namespace vostel;

int32_t coordinate(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-40, 40)
                          : in.ConsumeIntegral<int32_t>();
}

PageRect rect(FuzzedDataProvider& in) {
  return {coordinate(in), coordinate(in), coordinate(in), coordinate(in)};
}

float real(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? static_cast<float>(in.ConsumeIntegralInRange<int32_t>(-720, 720)) / 2
                          : std::bit_cast<float>(in.ConsumeIntegral<uint32_t>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Pages pages;
  std::vector<Page*> all;
  for (int i = 0; i < 4; ++i) {
    const int32_t w = in.ConsumeIntegralInRange<int32_t>(1, 24);
    const int32_t h = in.ConsumeIntegralInRange<int32_t>(1, 24);
    all.push_back(page_find(pages, page_create_blank(pages, w, h, in.ConsumeBool(), false)));
    for (size_t b = 0; b < all.back()->byte_size(); ++b)
      all.back()->bits[b] = static_cast<uint8_t>(b * 37);
  }
  // Alpha links of any page to any page, sizes and kinds not checked.
  for (Page* p : all) {
    if (in.ConsumeBool())
      p->alpha = all[in.ConsumeIntegralInRange<size_t>(0, all.size() - 1)]->handle;
  }
  auto page = [&]() -> Page& { return *all[in.ConsumeIntegralInRange<size_t>(0, all.size() - 1)]; };
  uint32_t seed = 1;
  const RandomBelow random_below = [&](int32_t bound) {
    seed = seed * 214013u + 2531011u;
    return static_cast<int32_t>((seed >> 16) & 0x7FFF) % bound;
  };
  AlphaTable table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(255 - i);

  while (in.remaining_bytes() > 0) {
    Page& src = page();
    Page& dst = page();
    PageRect s = rect(in);
    PageRect d = rect(in);
    // Callers clip first; half the time the primitives see what a careless caller would pass.
    if (in.ConsumeBool() && clip_rect_pair(src, s, dst, d)) continue;
    const int32_t level = in.ConsumeIntegral<int32_t>();
    switch (in.ConsumeIntegralInRange(0, 13)) {
      case 0:
        copy_rect(src, s, dst, d);
        break;
      case 1:
        copy_rect_level(src, s, dst, d, level);
        break;
      case 2:
        copy_rect_alpha(src, page(), s, dst, in.ConsumeBool() ? &page() : nullptr, d, level);
        break;
      case 3:
        fill_through_alpha(src, s, dst, in.ConsumeBool() ? &page() : nullptr, d, level);
        break;
      case 4:
        swap_rect(src, s, dst, d);
        break;
      case 5:
        rotate_scale_copy(src, in.ConsumeBool() ? &page() : nullptr, s, dst,
                          in.ConsumeBool() ? &page() : nullptr, d, real(in), real(in), real(in));
        break;
      case 6:
        stretch_copy(src, s, dst, d);
        break;
      case 7:
        box_fill_level(dst, d, level, in.ConsumeIntegral<int32_t>());
        break;
      case 8:
        box_multiply(dst, d, level);
        break;
      case 9:
        box_reverse(dst, d);
        break;
      case 10:
        sepia(dst, d, level, ~level,
              in.ConsumeBool() ? std::optional<int32_t>(level >> 3) : std::nullopt);
        break;
      case 11:
        mosaic(src, s, dst, d, in.ConsumeIntegral<int32_t>(), random_below);
        break;
      case 12:
        alpha_table_apply(src, dst, table);
        break;
      case 13:
        alpha_tabled_copy(src, s, dst, in.ConsumeBool() ? &page() : nullptr, d, page(), table);
        break;
    }
  }
  return 0;
}
