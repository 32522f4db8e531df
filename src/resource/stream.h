// An open data file. For a plain file it covers the whole file; for an archive member it is the
// archive file itself, limited to the member: reading stops at the member's end, while positions
// (tell, seek) stay absolute in the archive, as the sound readers that reopen a file by its
// physical path and start offset expect.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

class DataStream {
 public:
  // Opens `host_path` for reading. `mode` is the engine's open mode ("rb", or "rt" for text,
  // whose lines may end in CR LF). A member stream covers [start, start + length); length -1
  // means up to the end of the file. nullptr when the file does not open or the range lies
  // outside it.
  static std::unique_ptr<DataStream> open(const std::string& host_path, std::string_view mode,
                                          int64_t start = 0, int64_t length = -1);

  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;
  ~DataStream();

  // Reads up to `size` bytes, never past the end of the member; the count read.
  size_t read(void* dst, size_t size);
  // Reads exactly `size` bytes or fails (the position is then unspecified).
  bool read_exact(void* dst, size_t size) { return read(dst, size) == size; }
  // Moves to an absolute position within [start, end].
  bool seek(int64_t absolute);
  int64_t tell() const { return pos_; }
  int64_t start() const { return start_; }
  int64_t end() const { return end_; }
  int64_t size() const { return end_ - start_; }
  bool at_end() const { return pos_ >= end_; }
  const std::string& path() const { return path_; }

  // Reads a line like the C library's fgets with a buffer of max_chars + 1 bytes: up to and
  // including '\n', or max_chars bytes, whichever comes first. In text mode CR LF reads as LF.
  // False when nothing was left to read.
  bool gets(std::string& line, size_t max_chars);
  // The rest of the stream, refused (false) when longer than `limit` bytes.
  bool read_rest(std::vector<uint8_t>& out, size_t limit);

 private:
  DataStream(std::FILE* file, std::string path, bool text, int64_t start, int64_t end);
  int get_byte();

  std::FILE* file_;
  std::string path_;
  bool text_;
  int64_t start_;
  int64_t end_;
  int64_t pos_;
};

}  // namespace vostel
