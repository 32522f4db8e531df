/*
 * Checks that ByteReader reads little-endian integers and floats in order, and that after one read
 * runs past the end it stays failed, so later reads, skips, byte views and seeks are all refused.
 */
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace vostel {
namespace {

TEST(ByteReaderTest, ReadsLittleEndianAndFailsForGoodOnAShortField) {
  // Ten bytes: the u32 0x04030201, the i16 0xFFFF (-1), and the float 1.0, which is 0x3F800000
  // stored low byte first.
  const std::vector<uint8_t> data{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
  ByteReader in(data);
  uint32_t u = 0;
  int16_t s = 0;
  float f = 0;
  EXPECT_TRUE(in.u32(u));
  EXPECT_EQ(u, 0x04030201u);
  EXPECT_TRUE(in.i16(s));
  EXPECT_EQ(s, -1);
  EXPECT_TRUE(in.f32(f));
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_FALSE(in.u32(u));
  EXPECT_FALSE(in.ok());
  // Once failed, even a field that would fit is refused.
  ByteReader again(data);
  EXPECT_FALSE(again.skip(11));
  uint8_t b = 0;
  EXPECT_FALSE(again.u8(b));
  std::span<const uint8_t> view;
  ByteReader whole(data);
  EXPECT_FALSE(whole.bytes(data.size() + 1, view));
  EXPECT_FALSE(whole.seek(0));
}

}  // namespace
}  // namespace vostel
