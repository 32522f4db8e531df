// The decoded-picture cache: persistent copies of the pictures loaded lately, by base name, most
// recently used first. A picture shown again is copied from here instead of being decoded; when
// the copies together cost more than the capacity, the least recently used go.
//
// A caller that works on an entry's own page holds it pinned: a pinned entry is never dropped, so
// loading a second picture (an alpha companion, a difference base) cannot free the page in hand.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "graphics/page.h"

namespace vostel {

// The bytes charged for an entry beyond its pixels: the bookkeeping of a paletted and of a
// full-colour page.
inline constexpr uint64_t kImageCacheCostPaletted = 1392;
inline constexpr uint64_t kImageCacheCostFullColour = 368;
// The capacity limits; the engine sets the capacity once at start-up from the memory available.
inline constexpr uint64_t kImageCacheCapacityMin = 4194304;
inline constexpr uint64_t kImageCacheCapacityMax = 134217728;

struct ImageCacheEntry {
  std::string name;  // base name: no folder, no extension (Shift-JIS)
  uint64_t cost = 0;
  int32_t page = 0;  // persistent, owned by the entry
  int32_t pins = 0;
};

struct ImageCache {
  std::list<ImageCacheEntry> entries;  // most recently used first
  uint64_t capacity = kImageCacheCapacityMin;
  uint64_t total = 0;   // the cost of all entries
  uint64_t asked = 0;   // loads asked of the cache
  uint64_t served = 0;  // loads it answered
};

// Half of the available memory, within the capacity limits; `available` is nullopt when the
// system reports none (then 1 MiB is assumed).
uint64_t image_cache_capacity_for(uint64_t available);

uint64_t image_cache_cost(const Page& page);
// The entry of that base name (case ignored), or nullptr; the order is left as it is.
ImageCacheEntry* image_cache_find(ImageCache& cache, Pages& pages, std::string_view name);
// Moves the entry to the front: the picture was used again.
void image_cache_touch(ImageCache& cache, ImageCacheEntry& entry);
// Puts a persistent copy of `page` in front under `name`, then drops the least recently used
// entries while the total exceeds the capacity. A page that alone costs more than the capacity
// is not kept (nothing else is dropped for it). True when the copy was kept.
bool image_cache_store(ImageCache& cache, Pages& pages, std::string_view name, const Page& page);
// Drops unpinned entries from the back while the total exceeds the capacity.
void image_cache_evict(ImageCache& cache, Pages& pages);
// Pins and unpins the entry whose page this is (no entry: nothing happens). Unpinning may drop
// entries that were kept only for the pin.
void image_cache_pin(ImageCache& cache, int32_t page);
void image_cache_unpin(ImageCache& cache, Pages& pages, int32_t page);

int32_t image_cache_count(const ImageCache& cache);
// Served ÷ asked × 100, rounded down; 0 when nothing was asked.
int32_t image_cache_hit_percent(const ImageCache& cache);

// A new page of the same size, kind, palette and pixels; its handle, or 0 when none could be
// made.
int32_t page_duplicate(Pages& pages, const Page& page, bool persistent);

}  // namespace vostel
