/*
 * Drives the archive packer both as a program and through its library. A folder is packed and
 * listed, with names shown only for members whose hash matches a name the caller supplies;
 * list_archive reports each member's hash, size and offset into the archive bytes. Names that hash
 * alike are refused when building, and missing or unreadable archives and a bare call are reported
 * by exit code.
 */
#include "varc/varc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/name_hash.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::TempDir;
using test::write_file;

TEST(VarcTest, PacksAndListsWithNamesForKnownHashes) {
  TempDir dir;
  write_file(dir / "in/b.png", "BB");
  write_file(dir / "in/sub/A.OGG", "A");
  std::string out;
  ASSERT_EQ(test::run_program(VARC_BINARY, {"-o", dir / "data.arc", dir / "in"}, &out), 0);
  EXPECT_THAT(out, ::testing::HasSubstr("2 files packed"));
  ASSERT_EQ(test::run_program(VARC_BINARY, {"-l", dir / "data.arc", "a.ogg"}, &out), 0);
  EXPECT_THAT(out, ::testing::HasSubstr("a.ogg"));
  // b.png is not among the names given, so it appears as 0x and its hash in eight upper-case hex
  // digits.
  EXPECT_THAT(out, ::testing::HasSubstr("0x" + [] {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08X", file_name_hash("b.png"));
                return std::string(hex);
              }()));
  const std::string bytes = test::read_file(dir / "data.arc");
  std::vector<varc::Listed> members;
  std::string error;
  ASSERT_TRUE(varc::list_archive({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                 bytes.size(), {"b.png"}, members, &error))
      << error;
  ASSERT_EQ(members.size(), 2u);
  // Member order is not assumed; the entry for b.png is picked out by its hash.
  const auto& b = members[0].hash == file_name_hash("b.png") ? members[0] : members[1];
  EXPECT_EQ(b.size, 2u);
  // The offset counts from the start of the archive file.
  EXPECT_EQ(bytes.substr(b.offset, 2), "BB");
}

TEST(VarcTest, RefusesNamesTheEngineCouldNotTellApart) {
  const auto built = varc::build_archive({{"a.png", {}}, {"A.PNG", {}}});
  EXPECT_FALSE(built.ok);
  EXPECT_THAT(built.error, ::testing::HasSubstr("same name hash"));
  TempDir dir;
  std::string out;
  EXPECT_EQ(test::run_program(VARC_BINARY, {"-l", dir / "missing.arc"}, &out), 1);
  write_file(dir / "junk.arc", "not an archive at all, not at all");
  EXPECT_EQ(test::run_program(VARC_BINARY, {"-l", dir / "junk.arc"}, &out), 1);
  EXPECT_EQ(test::run_program(VARC_BINARY, {}, &out), 2);
}

}  // namespace
}  // namespace vostel
