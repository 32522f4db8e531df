/*
 * Keeps folders open as descriptors and reaches every entry through *at calls with O_NOFOLLOW or
 * AT_SYMLINK_NOFOLLOW, so a path swapped for a link mid-work is not followed. Listings reopen the
 * folder for readdir, sort the names and classify each entry with fstatat. Recursive removal and
 * search descend only through child descriptors, at most 64 levels deep.
 */
#include "remover/folder_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/host_path.h"
#include "common/sjis.h"

namespace vostel {
namespace {

// Settings keys and game folders are a few levels deep; a deeper tree is no work of ours.
constexpr int kDepthLimit = 64;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

EntryKind kind_at(int fd, const std::string& name) {
  struct stat st {};
  // The entry itself, not a link target; a failed stat, such as for an entry that has vanished,
  // gives kOther.
  if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

// Errors below are ignored. The final rmdir fails if anything remains, so the result says whether
// the entry is gone.
bool remove_tree_at(const FolderFd& folder, const std::string& name, int depth) {
  if (kind_at(folder.get(), name) != EntryKind::kFolder) return remove_non_folder(folder, name);
  // At the limit the folder is left whole and false is returned.
  if (depth >= kDepthLimit) return false;
  const FolderFd inner = folder.child(name);
  if (!inner.valid()) return false;
  for (const FolderEntry& e : folder_entries(inner)) remove_tree_at(inner, e.name, depth + 1);
  return remove_empty_folder(folder, name);
}

bool file_below(const FolderFd& folder, const std::function<bool(std::string_view)>& counts,
                int depth) {
  for (const FolderEntry& e : folder_entries(folder)) {
    // Links and other non-folders are offered to counts; folders are descended into.
    if (e.kind != EntryKind::kFolder) {
      if (counts(e.name)) return true;
    } else if (depth < kDepthLimit) {
      const FolderFd inner = folder.child(e.name);
      if (inner.valid() && file_below(inner, counts, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace

FolderFd FolderFd::open(const std::string& host_path) {
  // An empty path opens the current folder.
  return FolderFd(::open(host_path.empty() ? "." : host_path.c_str(), kFolderFlags));
}

FolderFd& FolderFd::operator=(FolderFd&& other) noexcept {
  // Without the self-check, the descriptor would be closed and then kept.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderFd::~FolderFd() {
  if (fd_ >= 0) ::close(fd_);
}

FolderFd FolderFd::child(const std::string& name) const {
  if (fd_ < 0) return FolderFd();
  // O_DIRECTORY fails on a non-folder and O_NOFOLLOW fails on a link; either way the result has fd
  // -1.
  return FolderFd(::openat(fd_, name.c_str(), kFolderFlags | O_NOFOLLOW));
}

std::vector<FolderEntry> folder_entries(const FolderFd& folder) {
  std::vector<FolderEntry> entries;
  if (!folder.valid()) return entries;
  // The listing gets a descriptor of its own, which closedir closes.
  const int fd = ::openat(folder.get(), ".", kFolderFlags);
  if (fd < 0) return entries;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return entries;
  }
  while (const dirent* d = ::readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), EntryKind::kOther});
  }
  ::closedir(dir);
  // Kinds are filled in after the listing closes, through the original descriptor.
  for (FolderEntry& e : entries) e.kind = kind_at(folder.get(), e.name);
  // Byte order gives the same order on every run.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::vector<FolderEntry> folder_find(const FolderFd& folder, std::string_view cp932_name) {
  std::vector<FolderEntry> found;
  const std::string exact = cp932_to_host_name(cp932_name);
  for (FolderEntry& e : folder_entries(folder)) {
    // On a case-sensitive host both "Save" and "save" can match; the exact spelling is moved to
    // the front.
    if (!sjis_equal_nocase(host_name_to_cp932(e.name), cp932_name)) continue;
    if (e.name == exact) {
      found.insert(found.begin(), std::move(e));
    } else {
      found.push_back(std::move(e));
    }
  }
  return found;
}

bool remove_non_folder(const FolderFd& folder, const std::string& name) {
  // Checked first and then refused by unlinkat itself should a folder take its place meanwhile.
  if (!folder.valid() || kind_at(folder.get(), name) == EntryKind::kFolder) return false;
  return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

bool remove_empty_folder(const FolderFd& folder, const std::string& name) {
  // A link to a folder is refused by unlinkat with AT_REMOVEDIR.
  return folder.valid() && ::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) == 0;
}

bool remove_tree(const FolderFd& folder, const std::string& name) {
  return folder.valid() && remove_tree_at(folder, name, 0);
}

bool any_file_below(const FolderFd& folder, const std::function<bool(std::string_view)>& counts) {
  return file_below(folder, counts, 0);
}

}  // namespace vostel
