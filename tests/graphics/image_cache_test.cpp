// The decoded-picture cache on its own: what an entry costs, the order of use, eviction from the
// least recently used end, pins, and the capacity taken from the memory available.
#include "graphics/image_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

std::vector<std::string> names(const ImageCache& cache) {
  std::vector<std::string> out;
  for (const ImageCacheEntry& e : cache.entries) out.push_back(e.name);
  return out;
}

struct ImageCacheListTest : ::testing::Test {
  // A full-colour page of 10 x 10: stride 32, cost 320 + 368 = 688.
  int32_t picture() { return page_create_blank(pages, 10, 10, false, false); }
  void store(const char* name) {
    image_cache_store(cache, pages, name, *page_find(pages, picture()));
  }

  Pages pages;
  ImageCache cache;
};

TEST_F(ImageCacheListTest, AnEntryCostsItsPixelsAndItsBookkeeping) {
  const int32_t full = page_create_blank(pages, 3, 5, false, false);
  const int32_t paletted = page_create_blank(pages, 3, 5, true, false);
  EXPECT_EQ(image_cache_cost(*page_find(pages, full)), 12u * 5 + 368);
  EXPECT_EQ(image_cache_cost(*page_find(pages, paletted)), 4u * 5 + 1392);
}

TEST_F(ImageCacheListTest, AHitMovesTheEntryToTheFrontWithoutChargingItAgain) {
  cache.capacity = 688 * 3;
  store("a");
  store("b");
  store("c");
  EXPECT_EQ(names(cache), (std::vector<std::string>{"c", "b", "a"}));
  ImageCacheEntry* a = image_cache_find(cache, pages, "A");
  ASSERT_TRUE(a);
  EXPECT_EQ(names(cache), (std::vector<std::string>{"c", "b", "a"}));  // finding is not using
  image_cache_touch(cache, *a);
  EXPECT_EQ(names(cache), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(cache.total, 688u * 3);
  // The entry's page is its own persistent copy.
  const Page* copy = page_find(pages, a->page);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->persistent);
  // One more drops the least recently used.
  store("d");
  EXPECT_EQ(names(cache), (std::vector<std::string>{"d", "a", "c"}));
  EXPECT_EQ(cache.total, 688u * 3);
}

TEST_F(ImageCacheListTest, EvictionFreesThePagesAndSparesPinnedEntries) {
  cache.capacity = 688 * 2;
  store("a");
  store("b");
  const int32_t a_page = image_cache_find(cache, pages, "a")->page;
  image_cache_pin(cache, a_page);
  store("c");
  store("d");
  EXPECT_EQ(names(cache), (std::vector<std::string>{"d", "a"}));
  EXPECT_TRUE(page_is_live(pages, a_page));
  // Everything pinned: the list is over the capacity until the pin goes.
  const int32_t d_page = image_cache_find(cache, pages, "d")->page;
  image_cache_pin(cache, d_page);
  store("e");
  EXPECT_EQ(names(cache), (std::vector<std::string>{"d", "a"}));
  cache.capacity = 688;
  image_cache_evict(cache, pages);
  EXPECT_EQ(names(cache).size(), 2u);
  image_cache_unpin(cache, pages, a_page);
  EXPECT_EQ(names(cache), (std::vector<std::string>{"d"}));
  EXPECT_FALSE(page_is_live(pages, a_page));
  // Emptying it stops at the empty list.
  image_cache_unpin(cache, pages, d_page);
  cache.capacity = 0;
  image_cache_evict(cache, pages);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.total, 0u);
}

TEST_F(ImageCacheListTest, AnEntryWhosePageWasFreedElsewhereIsForgotten) {
  cache.capacity = 10000;
  store("a");
  page_free(pages, cache.entries.front().page, true);
  EXPECT_EQ(image_cache_find(cache, pages, "a"), nullptr);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.total, 0u);
}

TEST(ImageCacheTest, TheCapacityIsHalfTheMemoryWithinItsLimits) {
  EXPECT_EQ(image_cache_capacity_for(uint64_t{2} << 30), 134217728u);
  EXPECT_EQ(image_cache_capacity_for(6u << 20), 4194304u);
  EXPECT_EQ(image_cache_capacity_for(100u << 20), 52428800u);
  EXPECT_EQ(image_cache_capacity_for(1048576), 4194304u);
}

TEST(ImageCacheTest, TheHitPercentageRoundsDown) {
  ImageCache cache;
  EXPECT_EQ(image_cache_hit_percent(cache), 0);
  cache.asked = 3;
  cache.served = 2;
  EXPECT_EQ(image_cache_hit_percent(cache), 66);
}

}  // namespace
}  // namespace vostel
