/*
 * Pins down the name hashes. name_hash is CRC-32 over the bytes with case kept, and hash_bytes
 * updates a raw register that is inverted at the end. file_name_hash lowers only single-byte
 * letters. module_scramble turns zeros into a keystream that repeats every 1024 bytes, and a
 * second pass turns them back.
 */
#include "common/name_hash.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_engine.h"

namespace vostel {
namespace {

TEST(NameHashTest, IsTheStandardCrc32WithCaseKept) {
  // 0xCBF43926 is the well-known CRC-32 check value of "123456789"; the empty string gives 0
  // because the start value 0xFFFFFFFF and the final inversion cancel.
  EXPECT_EQ(name_hash("123456789"), 0xCBF43926u);
  EXPECT_EQ(name_hash(""), 0u);
  EXPECT_NE(name_hash("$init@GLOBAL"), name_hash("$INIT@GLOBAL"));
  // Updating a register over two pieces equals one pass.
  const uint32_t reg = hash_bytes(hash_bytes(0xFFFFFFFFu, "1234", 4), "56789", 5);
  EXPECT_EQ(~reg, 0xCBF43926u);
}

TEST(NameHashTest, FileNamesHashLoweredOnlyInSingleByteLetters) {
  EXPECT_EQ(file_name_hash("BG01.PNG"), name_hash("bg01.png"));
  // ア.PNG: the second byte 0x41 of ア must stay as it is.
  const std::string a = test::bytes({0x83, 0x41});
  EXPECT_EQ(file_name_hash(a + ".PNG"), name_hash(a + ".png"));
  // Lowering 0x83 0x41 would give 0x83 0x61, so equal hashes here would mean a double-byte
  // character had been folded.
  EXPECT_NE(file_name_hash(a + ".png"), name_hash(test::bytes({0x83, 0x61}) + ".png"));
}

TEST(NameHashTest, KeystreamIsTheCrcTableAsLittleEndianWords) {
  const auto& key = module_keystream();
  for (size_t i : {0u, 1u, 128u, 255u}) {
    // The top byte is cast before the shift by 24, because a byte of 0x80 or more promoted to int
    // would overflow.
    const uint32_t word = key[i * 4] | key[i * 4 + 1] << 8 | key[i * 4 + 2] << 16 |
                          static_cast<uint32_t>(key[i * 4 + 3]) << 24;
    EXPECT_EQ(word, kCrcTable[i]);
  }
  EXPECT_EQ(kCrcTable[1], 0x77073096u);
}

TEST(NameHashTest, ScramblingWrapsTheKeystreamEvery1024Bytes) {
  std::vector<uint8_t> body(1500, 0);
  module_scramble(body.data(), body.size());
  const auto& key = module_keystream();
  // 1500 bytes cross the 1024 boundary, so bytes 1024 to 1499 must repeat key bytes 0 to 475.
  for (size_t i = 0; i < body.size(); ++i) ASSERT_EQ(body[i], key[i % 1024]) << i;
  module_scramble(body.data(), body.size());
  EXPECT_EQ(body, std::vector<uint8_t>(1500, 0));
}

}  // namespace
}  // namespace vostel
