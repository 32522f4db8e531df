/*
 * Implements DataStream. open checks the file and the requested byte range once; after that, every
 * read path keeps pos_ as an absolute offset that never passes end_, and only gets looks at text
 * mode.
 */
#include "resource/stream.h"

#include <sys/stat.h>

namespace vostel {

std::unique_ptr<DataStream> DataStream::open(const std::string& host_path, std::string_view mode,
                                             int64_t start, int64_t length) {
  std::FILE* f = std::fopen(host_path.c_str(), "rbe");
  if (!f) return nullptr;
  struct stat st {};
  // fstat turns away anything that is not a regular file, such as a folder that fopen accepted.
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  const int64_t file_size = st.st_size;
  // For a 1000-byte file, start 200 with length 300 gives end 500, and length -1 gives end 1000.
  const int64_t end = length < 0 ? file_size : start + length;
  if (start < 0 || start > file_size || end < start || end > file_size ||
      (start > 0 && ::fseeko(f, start, SEEK_SET) != 0)) {
    std::fclose(f);
    return nullptr;
  }
  const bool text = mode.find('t') != std::string_view::npos;
  return std::unique_ptr<DataStream>(new DataStream(f, host_path, text, start, end));
}

DataStream::DataStream(std::FILE* file, std::string path, bool text, int64_t start, int64_t end)
    : file_(file), path_(std::move(path)), text_(text), start_(start), end_(end), pos_(start) {}

DataStream::~DataStream() { std::fclose(file_); }

size_t DataStream::read(void* dst, size_t size) {
  if (pos_ >= end_) return 0;
  const auto left = static_cast<uint64_t>(end_ - pos_);
  if (size > left) size = static_cast<size_t>(left);
  const size_t n = std::fread(dst, 1, size, file_);
  pos_ += static_cast<int64_t>(n);
  return n;
}

bool DataStream::seek(int64_t absolute) {
  if (absolute < start_ || absolute > end_) return false;
  if (::fseeko(file_, absolute, SEEK_SET) != 0) return false;
  pos_ = absolute;
  return true;
}

int DataStream::get_byte() {
  if (pos_ >= end_) return EOF;
  const int c = std::fgetc(file_);
  if (c != EOF) ++pos_;
  return c;
}

bool DataStream::gets(std::string& line, size_t max_chars) {
  line.clear();
  while (line.size() < max_chars) {
    int c = get_byte();
    if (c == EOF) break;
    if (text_ && c == '\r') {
      // A CR not followed by LF is kept, and the byte read after it is given back by seeking one
      // place back.
      const int next = get_byte();
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ::fseeko(file_, --pos_, SEEK_SET);
      }
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

bool DataStream::read_rest(std::vector<uint8_t>& out, size_t limit) {
  const int64_t left = end_ - pos_;
  // With limit 1024 and 2000 bytes left, this fails before reading anything, so the position is
  // unchanged.
  if (left < 0 || static_cast<uint64_t>(left) > limit) return false;
  out.resize(static_cast<size_t>(left));
  return read_exact(out.data(), out.size());
}

}  // namespace vostel
