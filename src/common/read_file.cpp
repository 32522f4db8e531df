#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vostel {
namespace {

std::optional<std::string> fail(ReadFileError* error, ReadFileError what) {
  if (error) *error = what;
  return std::nullopt;
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> read_host_file(const std::string& host_path, ReadFileOptions options,
                                          ReadFileError* error) {
  // Non-blocking, so that opening a FIFO returns at once; the type check then refuses it.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (!options.follow_links) flags |= O_NOFOLLOW;
  const Fd in{::open(host_path.c_str(), flags)};
  if (in.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(error, ReadFileError::kMissing);
    if (errno == ELOOP) return fail(error, ReadFileError::kNotFile);
    return fail(error, ReadFileError::kUnreadable);
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return fail(error, ReadFileError::kUnreadable);
  if (!S_ISREG(st.st_mode)) return fail(error, ReadFileError::kNotFile);
  if (static_cast<uint64_t>(st.st_size) > options.max_bytes) {
    return fail(error, ReadFileError::kTooLarge);
  }
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // A file that grows while it is read is read up to its size when opened, plus the limit's room.
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() >= options.max_bytes + 1) break;
      bytes.resize(std::min(options.max_bytes + 1, bytes.size() + 4096));
    }
    const ssize_t n = ::read(in.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error, ReadFileError::kUnreadable);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > options.max_bytes) return fail(error, ReadFileError::kTooLarge);
  bytes.resize(got);
  if (error) *error = ReadFileError::kNone;
  return bytes;
}

}  // namespace vostel
