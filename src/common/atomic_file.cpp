/*
 * Replaces a file in four steps. open() makes a hidden temporary file beside the target, with the
 * target's permissions. write() appends to it. commit() syncs it, sets the modification time if
 * one was given, closes it, renames it over the target and syncs the folder. The first error is
 * kept for error() and makes later writes and the commit fail, and abandon() or the destructor
 * removes a temporary file that was never committed.
 */
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vostel {
namespace {

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the rename itself durable.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// An object dropped without commit() leaves the old file in place and no temporary file behind.
AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::fail(const char* what) {
  // Only the first message is kept, so the cause outlives any later failures it leads to.
  if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
  failed_ = true;
  return false;
}

bool AtomicFile::open(const std::string& host_path) {
  // Reopening discards any unfinished temporary file and earlier error.
  abandon();
  failed_ = false;
  error_.clear();
  mtime_.reset();
  path_ = host_path;
  const size_t slash = host_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : host_path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  // "saves/a.dat" becomes "saves/.a.dat.XXXXXX". Keeping it in the same folder keeps the later
  // rename on one filesystem.
  std::string pattern = folder + "." + base + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return fail("create temporary file");
  temp_path_ = pattern;
  // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
  struct stat st {};
  mode_t mode = 0;
  if (::stat(host_path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd_, mode);
  return true;
}

bool AtomicFile::write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    // A write that stores nothing is treated as a full disk, so the loop cannot spin.
    if (n == 0) {
      errno = ENOSPC;
      return fail("write");
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "commit: no file open";
    return false;
  }
  bool ok = !failed_;
  // The data must be on disk before the rename makes them the file.
  if (ok && ::fsync(fd_) != 0) ok = fail("fsync");
  if (ok && mtime_) {
    // UTIME_OMIT leaves the access time as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, *mtime_};
    if (::futimens(fd_, times) != 0) ok = fail("set modification time");
  }
  // Some write errors only show up at close. The descriptor is given up whether or not close
  // succeeds.
  if (::close(fd_) != 0 && ok) ok = fail("close");
  fd_ = -1;
  if (ok && ::rename(temp_path_.c_str(), path_.c_str()) != 0) ok = fail("rename");
  // Any failure removes the temporary file and leaves the target untouched.
  if (!ok) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  temp_path_.clear();
  // Errors while syncing the folder are ignored; the file is already in place.
  sync_folder(folder_of(path_));
  return true;
}

void AtomicFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool write_file_atomic(const std::string& host_path, std::span<const uint8_t> bytes,
                       std::string* error) {
  AtomicFile file;
  // Each step runs only if the one before it succeeded; on failure the destructor drops the
  // temporary file.
  const bool ok = file.open(host_path) && file.write(bytes) && file.commit();
  if (!ok && error) *error = file.error();
  return ok;
}

}  // namespace vostel
