/*
 * Tests write_file_atomic and AtomicFile: a commit replaces the file whole, while an abandoned
 * writer, a folder that cannot be written, or a write cut short by a file size limit each leave
 * the old contents. The folder entry count confirms that no temporary file stays behind. A kept
 * modification time is checked to the nanosecond after commit.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include "common/host_path.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Views the string's bytes without copying them.
std::span<const uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A count of 1 means only the target file is in the folder.
size_t entries_in(const std::string& dir) { return host_list_dir(dir).size(); }

TEST(AtomicFileTest, ReplacesTheFileWhole) {
  TempDir dir;
  const std::string path = dir / "system.mss";
  write_file(path, "old");
  ASSERT_TRUE(write_file_atomic(path, as_bytes("new contents")));
  EXPECT_EQ(read_file(path), "new contents");
  EXPECT_EQ(entries_in(dir.path()), 1u);  // no temporary file left behind
}

TEST(AtomicFileTest, AFailedOrAbandonedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "save.sav";
  write_file(path, "old");
  {
    // Goes out of scope without commit, so its destructor alone must discard the partial write.
    AtomicFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.write(as_bytes("half of the new")));
    // The writer goes away without commit, as when the program dies mid-write.
  }
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(entries_in(dir.path()), 1u);

  // A folder that cannot be written: open fails, the old file stays, the reason is given.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0500);
    std::string error;
    EXPECT_FALSE(write_file_atomic(path, as_bytes("new"), &error));
    // The error must name the step that failed, creating the temporary file.
    EXPECT_NE(error.find("create temporary file"), std::string::npos) << error;
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(read_file(path), "old");
  }
}

TEST(AtomicFileTest, CanKeepAGivenModificationTime) {
  TempDir dir;
  const std::string path = dir / "copy.arc";
  AtomicFile file;
  ASSERT_TRUE(file.open(path));
  ASSERT_TRUE(file.write(as_bytes("x")));
  // Both seconds and nanoseconds are compared exactly after commit.
  file.keep_modification_time({1600000000, 123456700});
  ASSERT_TRUE(file.commit());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
}

TEST(AtomicFileTest, AWriteCutShortByTheDiskKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "readmark.mss";
  write_file(path, "old");
  // A file size limit makes the disk "full" after 1000 bytes.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // A 1000-byte soft limit is set, so the 5000-byte write below cannot finish.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  AtomicFile file;
  const bool opened = file.open(path);
  const std::string big(5000, 'x');
  // Results are saved and asserted only after the limit and the handler are restored, so a failed
  // assertion cannot leave them in place.
  const bool wrote = opened && file.write(as_bytes(big));
  const bool committed = opened && file.commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(committed);
  EXPECT_NE(file.error().find("write"), std::string::npos) << file.error();
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
}  // namespace vostel
