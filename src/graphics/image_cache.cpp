/*
 * Keeps decoded pictures as persistent page copies in a list ordered by use. Each entry is charged
 * its pixel bytes plus a fixed overhead against a capacity. A lookup finds an entry by base name
 * and drops it if its page has gone. A store adds at the front and evicts from the back, and
 * evicting skips pinned entries, so a caller can hold a cached page while other loads run.
 */
#include "graphics/image_cache.h"

#include <algorithm>
#include <cstring>

#include "common/sjis.h"

namespace vostel {

uint64_t image_cache_capacity_for(uint64_t available) {
  // Example: 100,000,000 bytes available gives a capacity of 50,000,000; below 8388608 the floor
  // applies, and above 268435457 the ceiling does.
  if (available < 8388608) return kImageCacheCapacityMin;
  if (available > 268435457) return kImageCacheCapacityMax;
  return available / 2;
}

uint64_t image_cache_cost(const Page& page) {
  return uint64_t{page.byte_size()} +
         (page.paletted ? kImageCacheCostPaletted : kImageCacheCostFullColour);
}

ImageCacheEntry* image_cache_find(ImageCache& cache, Pages& pages, std::string_view name) {
  for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
    if (!sjis_equal_nocase(it->name, name)) continue;
    // A page freed behind the cache's back leaves an entry that can serve nothing.
    if (!page_is_live(pages, it->page)) {
      // Only the bookkeeping is undone, since the page is already gone; the search ends here
      // without looking further.
      cache.total -= it->cost;
      cache.entries.erase(it);
      return nullptr;
    }
    return &*it;
  }
  return nullptr;
}

void image_cache_touch(ImageCache& cache, ImageCacheEntry& entry) {
  const auto it = std::find_if(cache.entries.begin(), cache.entries.end(),
                               [&](const ImageCacheEntry& e) { return &e == &entry; });
  // splice moves the node without copying it, so the entry's address stays valid for the caller.
  if (it != cache.entries.end()) cache.entries.splice(cache.entries.begin(), cache.entries, it);
}

bool image_cache_store(ImageCache& cache, Pages& pages, std::string_view name, const Page& page) {
  // A picture that alone costs more than the capacity would only push every other entry out
  // before going itself.
  const uint64_t cost = image_cache_cost(page);
  if (cost > cache.capacity) return false;
  const int32_t copy = page_duplicate(pages, page, true);
  // If no copy could be made, the cache and its total are left unchanged.
  if (!copy) return false;
  cache.entries.push_front({std::string(name), cost, copy, 0});
  cache.total += cost;
  image_cache_evict(cache, pages);
  return true;
}

void image_cache_evict(ImageCache& cache, Pages& pages) {
  auto it = cache.entries.end();
  // The walk goes back from the least recently used entry and steps over pinned ones; erase
  // returns the following node, so the next --it lands on the entry before.
  while (cache.total > cache.capacity && it != cache.entries.begin()) {
    --it;
    if (it->pins > 0) continue;
    cache.total -= it->cost;
    page_free(pages, it->page, true);
    it = cache.entries.erase(it);
  }
}

void image_cache_pin(ImageCache& cache, int32_t page) {
  for (ImageCacheEntry& e : cache.entries) {
    if (e.page == page) ++e.pins;
  }
}

void image_cache_unpin(ImageCache& cache, Pages& pages, int32_t page) {
  for (ImageCacheEntry& e : cache.entries) {
    if (e.page == page && e.pins > 0) --e.pins;
  }
  image_cache_evict(cache, pages);
}

int32_t image_cache_count(const ImageCache& cache) {
  return static_cast<int32_t>(std::min<size_t>(cache.entries.size(), INT32_MAX));
}

int32_t image_cache_hit_percent(const ImageCache& cache) {
  if (cache.asked == 0) return 0;
  // Example: 3 served out of 7 asked gives 300 / 7 = 42.
  return static_cast<int32_t>(cache.served * 100 / cache.asked);
}

int32_t page_duplicate(Pages& pages, const Page& page, bool persistent) {
  const int32_t handle =
      page_create_blank(pages, page.width, page.height, page.paletted, persistent);
  if (!handle) return 0;
  Page& copy = *page_find(pages, handle);
  copy.palette = page.palette;
  // The new page has the same size and kind, so byte_size bytes fit it exactly.
  std::memcpy(copy.bits.get(), page.bits.get(), page.byte_size());
  return handle;
}

}  // namespace vostel
