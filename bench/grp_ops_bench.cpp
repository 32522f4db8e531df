// The graphic operations per pixel on a 1280 x 720 rectangle, beside two yardsticks measured on
// the same pixels in the same run: memcpy of the bytes a plain copy moves, and SDL's own
// alpha-blending blit (SDL_BlitSurface of a per-pixel-alpha ARGB surface onto a 24-bit and onto
// a 32-bit surface). Pictures have realistic transparency (a shape opaque inside, transparent
// outside, with soft edges) or random transparency (every pixel blended).
#include "grp_ops_bench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "graphics/copy_ops.h"
#include "graphics/effects.h"
#include "graphics/transform.h"

#ifdef VOSTEL_HAVE_SDL
#include <SDL.h>
#endif

namespace vostel::bench {
namespace {

// The benchmarks share this one picture size. Every operation except the stretch covers kAll, so
// their per-pixel figures all divide by the same 921600 pixels.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// This is held in 64 bits because measure and SetItemsProcessed multiply it by the iteration
// count, and that product passes 32 bits after about 2330 frames.
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;
constexpr PageRect kAll{0, 0, kWidth, kHeight};

// This chooses how the transparency page src_alpha is filled. Each value gets its own cached
// Pictures, so the two kinds never share pages.
enum class Alpha { kRealistic, kRandom };

// A shape of transparencies: opaque inside an ellipse, transparent outside, a soft edge of a few
// pixels between (about half the picture opaque, a few per cent in between).
uint8_t realistic_alpha(int32_t x, int32_t y) {
  // The ellipse has semi-axes of 0.4 of the width and 0.45 of the height around the centre, so
  // sqrt(dx² + dy²) is 1 on its rim. For example, at x = 1152, y = 360, dx is 1, edge is 0 and the
  // value is 128.
  const double dx = (x - kWidth / 2.0) / (kWidth * 0.4);
  const double dy = (y - kHeight / 2.0) / (kHeight * 0.45);
  const double edge = (std::sqrt(dx * dx + dy * dy) - 1.0) * 120.0;  // pixels past the edge
  // The value is a transparency: 0 inside, 255 outside. At the centre, edge is -120 and 128 - 7680
  // clamps to 0. The value falls strictly between 0 and 255 only where edge lies between -2 and
  // about 2, which is a normalised distance of about 1.7% either side of the rim.
  return static_cast<uint8_t>(std::clamp(128.0 + edge * 64.0, 0.0, 255.0));
}

// These are the four pages every graphic benchmark works on, all owned by pages. The SDL set-up
// reads src and dst three bytes a pixel; the fill loop below writes src_alpha one byte a pixel,
// and grey is made the same way as src_alpha.
struct Pictures {
  Pages pages;
  Page* src = nullptr;
  Page* src_alpha = nullptr;
  Page* grey = nullptr;
  Page* dst = nullptr;

  explicit Pictures(Alpha alpha) {
    src = page_find(pages, page_create_blank(pages, kWidth, kHeight, false, true));
    src_alpha = page_find(pages, page_create_blank(pages, kWidth, kHeight, true, true));
    grey = page_find(pages, page_create_blank(pages, kWidth, kHeight, true, true));
    dst = page_find(pages, page_create_blank(pages, kWidth, kHeight, false, true));
    // The fixed seed gives the same bytes in every run. src, dst and grey draw from it in that
    // order, and src_alpha draws after them only in random mode, so reordering these loops would
    // change every picture.
    std::mt19937 random(99);
    for (size_t i = 0; i < src->byte_size(); ++i) src->bits[i] = static_cast<uint8_t>(random());
    for (size_t i = 0; i < dst->byte_size(); ++i) dst->bits[i] = static_cast<uint8_t>(random());
    for (size_t i = 0; i < grey->byte_size(); ++i) grey->bits[i] = static_cast<uint8_t>(random());
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        src_alpha->row(y)[x] =
            alpha == Alpha::kRandom ? static_cast<uint8_t>(random()) : realistic_alpha(x, y);
      }
    }
  }
};

// Each kind of Pictures is built on first use and kept for the whole program, so its set-up
// happens outside measure and is never timed. All benchmarks of one kind share one dst, and each
// starts from whatever the previous benchmark wrote there.
Pictures& pictures(Alpha alpha) {
  static std::map<Alpha, std::unique_ptr<Pictures>> made;
  auto& p = made[alpha];
  if (!p) p = std::make_unique<Pictures>(alpha);
  return *p;
}

// ns per pixel of each benchmark, for the closing table.
std::map<std::string, double>& figures() {
  // Figures are keyed by the name passed to measure. A benchmark that runs again overwrites its
  // figure, and the closing table lists the names in alphabetical order.
  static std::map<std::string, double> list;
  return list;
}

// The thread's processor time: the machine may be shared, and each side is measured alike.
double thread_seconds() {
  // CLOCK_THREAD_CPUTIME_ID counts only this thread's processor time, so time the thread spends
  // descheduled is left out.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
void measure(benchmark::State& state, const char* name, int64_t pixels, F&& step) {
  // The clock is read once around the whole loop, so the benchmark library's per-iteration
  // bookkeeping is included and spread over all the iterations.
  const double start = thread_seconds();
  for (auto _ : state) {
    step();
    // ClobberMemory makes the compiler treat the step's writes as observable, so an operation
    // whose output is never read is not dropped.
    benchmark::ClobberMemory();
  }
  // For example, 500 iterations taking 0.5 s of thread time over 921600 pixels give 0.5e9 /
  // 460800000, about 1.085 ns a pixel.
  const double per_pixel =
      (thread_seconds() - start) * 1e9 / static_cast<double>(state.iterations() * pixels);
  // The figure is stored for print_grp_ops_comparison and also shown as a counter next to the
  // library's own wall-clock numbers.
  figures()[name] = per_pixel;
  state.counters["ns/px"] = per_pixel;
  state.SetItemsProcessed(state.iterations() * pixels);
}

// This copies src's whole buffer into dst in one call, which is the lowest cost any operation
// moving those same bytes can reach.
void BM_Yardstick_MemcpyFrame1280x720(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  measure(state, "memcpy", kPixels,
          [&] { std::memcpy(p.dst->bits.get(), p.src->bits.get(), p.src->byte_size()); });
}

void BM_Grp_Copy(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  measure(state, "copy", kPixels, [&] { copy_rect(*p.src, kAll, *p.dst, kAll); });
}

void BM_Grp_CopyLevel(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  // This uses the same pages as the plain copy, with a level argument of 100, so the gap from
  // "copy" is what copy_rect_level adds.
  measure(state, "level copy", kPixels, [&] { copy_rect_level(*p.src, kAll, *p.dst, kAll, 100); });
}

void BM_Grp_CopyLevelPaletted(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  // The source is the one-byte grey page and the destination is the three-byte dst, so each source
  // byte ends up as a three-byte pixel.
  measure(state, "level copy, paletted", kPixels,
          [&] { copy_rect_level(*p.grey, kAll, *p.dst, kAll, 100); });
}

// The realistic and random runs differ only in src_alpha. src and dst hold the same bytes in both,
// so the gap between the two figures comes from the transparency pattern alone.
void alpha_copy(benchmark::State& state, Alpha alpha, const char* name) {
  Pictures& p = pictures(alpha);
  measure(state, name, kPixels,
          [&] { copy_rect_alpha(*p.src, *p.src_alpha, kAll, *p.dst, nullptr, kAll, 0); });
}
void BM_Grp_CopyAlphaRealistic(benchmark::State& s) {
  alpha_copy(s, Alpha::kRealistic, "alpha copy, realistic");
}
void BM_Grp_CopyAlphaRandom(benchmark::State& s) {
  alpha_copy(s, Alpha::kRandom, "alpha copy, random");
}

void BM_Grp_CopyAlphaPalettedRandom(benchmark::State& state) {
  // This uses the random transparencies only, with the grey page as the colour source.
  Pictures& p = pictures(Alpha::kRandom);
  measure(state, "alpha copy, paletted, random", kPixels,
          [&] { copy_rect_alpha(*p.grey, *p.src_alpha, kAll, *p.dst, nullptr, kAll, 0); });
}

// This fills a fixed colour into dst through src_alpha without reading any source picture, so the
// figure is the blending alone.
void fill_alpha(benchmark::State& state, Alpha alpha, const char* name) {
  Pictures& p = pictures(alpha);
  measure(state, name, kPixels,
          [&] { fill_through_alpha(*p.src_alpha, kAll, *p.dst, nullptr, kAll, 0x336699); });
}
void BM_Grp_FillAlphaRealistic(benchmark::State& s) {
  fill_alpha(s, Alpha::kRealistic, "alpha fill, realistic");
}
void BM_Grp_FillAlphaRandom(benchmark::State& s) {
  fill_alpha(s, Alpha::kRandom, "alpha fill, random");
}

void BM_Grp_RotateScale(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  // The pixel count is that of the destination rectangle kAll, the same as for the copies.
  measure(state, "rotate and scale", kPixels, [&] {
    rotate_scale_copy(*p.src, nullptr, kAll, *p.dst, nullptr, kAll, 30.0f, 1.1f, 1.1f);
  });
}

void BM_Grp_StretchShrink(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  // The destination is 960 x 540, so the figure is per destination pixel: 518400 of them, not the
  // 921600 of the source rectangle.
  const PageRect to{0, 0, kWidth * 3 / 4, kHeight * 3 / 4};
  measure(state, "stretch 4:3", int64_t{to.w} * to.h,
          [&] { stretch_copy(*p.src, kAll, *p.dst, to); });
}

void BM_Grp_LevelFill(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  // This works in place on dst with no source, and is timed against the same 921600 pixels as the
  // copies.
  measure(state, "level fill", kPixels, [&] { box_fill_level(*p.dst, kAll, 0x202020, 128); });
}

void BM_Grp_Sepia(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  // This also works in place on dst, which by now holds whatever the benchmarks before it left
  // there.
  measure(state, "sepia", kPixels, [&] { sepia(*p.dst, kAll, 0x002040, 0xC0FFFF, std::nullopt); });
}

void BM_Grp_Mosaic(benchmark::State& state) {
  Pictures& p = pictures(Alpha::kRealistic);
  uint32_t seed = 1;
  // This is a small linear congruential generator that captures seed by reference. seed carries
  // over from iteration to iteration, so each frame draws different numbers, yet a run repeats
  // exactly.
  const RandomBelow random_below = [&](int32_t bound) {
    seed = seed * 214013u + 2531011u;
    // Bits 16 to 30 of the state give a value from 0 to 32767 before the modulo. So bound must be
    // nonzero, and the results are evenly spread only when bound divides 32768.
    return static_cast<int32_t>((seed >> 16) & 0x7FFF) % bound;
  };
  measure(state, "mosaic 8", kPixels, [&] { mosaic(*p.src, kAll, *p.dst, kAll, 8, random_below); });
}

#ifdef VOSTEL_HAVE_SDL

// SDL's blit of the same colours and transparencies (alpha = 255 - transparency), per pixel.
struct SdlSurfaces {
  SDL_Surface* src = nullptr;
  SDL_Surface* dst24 = nullptr;
  SDL_Surface* dst32 = nullptr;

  // The constructor copies the cached Pictures into SDL surfaces: src becomes per-pixel-alpha
  // ARGB8888, dst24 becomes BGR24 holding the same dst bytes the graphic operations write, and
  // dst32 is RGB888.
  explicit SdlSurfaces(Alpha alpha) {
    Pictures& p = pictures(alpha);
    src = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    dst24 = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_BGR24);
    dst32 = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    // If any creation fails, no pixels are filled. ok() then reports false, and the destructor
    // still frees whichever surfaces exist, since SDL_FreeSurface accepts null.
    if (!src || !dst24 || !dst32) return;
    // Without this blend mode, the blit would copy src over dst instead of blending by alpha.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    for (int32_t y = 0; y < kHeight; ++y) {
      // Rows are addressed by pitch, because an SDL surface's row length need not be the width
      // times four.
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch);
      const uint8_t* in = p.src->row(y);
      for (int32_t x = 0; x < kWidth; ++x, in += 3) {
        // The page holds transparency while SDL wants opacity, so transparency 0 becomes alpha
        // 255. in[2], in[1] and in[0] go to bits 16, 8 and 0: page bytes 10, 20, 30 with
        // transparency 0 become 0xFF1E140A.
        const uint32_t a = 255u - p.src_alpha->row(y)[x];
        out[x] = a << 24 | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
      }
    }
    // dst24 receives dst's three-byte rows unchanged, copied kWidth * 3 bytes at a time because
    // its pitch may be longer.
    for (int32_t y = 0; y < kHeight; ++y) {
      std::memcpy(static_cast<uint8_t*>(dst24->pixels) + y * dst24->pitch, p.dst->row(y),
                  static_cast<size_t>(kWidth) * 3);
    }
  }
  ~SdlSurfaces() {
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst24);
    SDL_FreeSurface(dst32);
  }
  bool ok() const { return src && dst24 && dst32; }
};

void sdl_blit(benchmark::State& state, Alpha alpha, bool to24, const char* name) {
  // The surfaces are built, converted and freed on each call, outside the timed loop, and live
  // only as long as this benchmark.
  SdlSurfaces s(alpha);
  if (!s.ok()) {
    // SDL_GetError explains the failed creation. measure is not run, so no figure is recorded and
    // the closing table prints no SDL column for this kind.
    state.SkipWithError(SDL_GetError());
    return;
  }
  // Each blit converts the ARGB source to the destination's format while blending, so the 24-bit
  // and 32-bit figures measure different conversions of the same pixels.
  SDL_Surface* dst = to24 ? s.dst24 : s.dst32;
  measure(state, name, kPixels, [&] { SDL_BlitSurface(s.src, nullptr, dst, nullptr); });
}
void BM_Yardstick_SdlBlitAlphaTo24Realistic(benchmark::State& s) {
  sdl_blit(s, Alpha::kRealistic, true, "SDL blit to 24, realistic");
}
void BM_Yardstick_SdlBlitAlphaTo24Random(benchmark::State& s) {
  sdl_blit(s, Alpha::kRandom, true, "SDL blit to 24, random");
}
void BM_Yardstick_SdlBlitAlphaTo32Realistic(benchmark::State& s) {
  sdl_blit(s, Alpha::kRealistic, false, "SDL blit to 32, realistic");
}
void BM_Yardstick_SdlBlitAlphaTo32Random(benchmark::State& s) {
  sdl_blit(s, Alpha::kRandom, false, "SDL blit to 32, random");
}
// These are registered only when SDL is built in. Without them, the closing table has no SDL rows
// and no target line.
BENCHMARK(BM_Yardstick_SdlBlitAlphaTo24Realistic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yardstick_SdlBlitAlphaTo24Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yardstick_SdlBlitAlphaTo32Realistic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yardstick_SdlBlitAlphaTo32Random)->Unit(benchmark::kMillisecond);

#endif

BENCHMARK(BM_Yardstick_MemcpyFrame1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_CopyLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_CopyLevelPaletted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_CopyAlphaRealistic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_CopyAlphaRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_CopyAlphaPalettedRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_FillAlphaRealistic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_FillAlphaRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_RotateScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_StretchShrink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_LevelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_Sepia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grp_Mosaic)->Unit(benchmark::kMillisecond);

}  // namespace

// This reads the figures measure kept during the run, so it has to be called after the benchmarks;
// before them the map is empty.
void print_grp_ops_comparison(std::FILE* out) {
  const std::map<std::string, double>& f = figures();
  const auto memcpy_ns = f.find("memcpy");
  // There is nothing to compare when memcpy was not measured, or when memcpy is the only figure.
  if (memcpy_ns == f.end() || f.size() < 2) return;
  // A benchmark that did not run reads as 0, which the code below treats as absent.
  const auto figure = [&](const char* name) {
    const auto it = f.find(name);
    return it == f.end() ? 0.0 : it->second;
  };
  std::fprintf(out,
               "\nGraphic operations on 1280 x 720, ns per pixel (ratios: to memcpy of the same "
               "bytes; alpha work also to SDL's alpha blit onto 24 bits, lower is better):\n");
  for (const auto& [name, ns] : f) {
    // rfind with position 0 matches only at the start of the name, so this skips memcpy and every
    // name beginning with SDL; the SDL rows are printed afterwards.
    if (name == "memcpy" || name.rfind("SDL", 0) == 0) continue;
    std::fprintf(out, "  %-30s %7.3f ns/px  x%6.2f memcpy", (name + ":").c_str(), ns,
                 ns / memcpy_ns->second);
    const bool realistic = name.find("realistic") != std::string::npos;
    const bool random = name.find("random") != std::string::npos;
    // The SDL figure is matched by a word in the name. For example, "alpha copy, random" at 0.9 ns
    // against "SDL blit to 24, random" at 3.0 ns prints x 0.30. Names with neither word, such as
    // "copy", get no SDL column.
    const double yard = realistic ? figure("SDL blit to 24, realistic")
                        : random  ? figure("SDL blit to 24, random")
                                  : 0;
    if (yard > 0) std::fprintf(out, "  x%5.2f SDL", ns / yard);
    std::fprintf(out, "\n");
  }
  // A second pass prints the SDL rows after the rest, still as multiples of memcpy.
  for (const auto& [name, ns] : f) {
    if (name.rfind("SDL", 0) == 0) {
      std::fprintf(out, "  %-30s %7.3f ns/px  x%6.2f memcpy\n", (name + ":").c_str(), ns,
                   ns / memcpy_ns->second);
    }
  }
  const double sdl_realistic = figure("SDL blit to 24, realistic");
  const double sdl_random = figure("SDL blit to 24, random");
  if (sdl_realistic > 0 && sdl_random > 0) {
    // The target is met only when both alpha copies take at most half the 24-bit blit time of
    // their own transparency kind.
    const bool met = figure("alpha copy, realistic") <= 0.5 * sdl_realistic &&
                     figure("alpha copy, random") <= 0.5 * sdl_random;
    std::fprintf(out, "  target alpha copy <= 0.5x SDL's blit onto 24 bits: %s\n",
                 met ? "met" : "not met");
  }
}

}  // namespace vostel::bench
