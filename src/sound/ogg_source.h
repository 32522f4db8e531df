// Ogg Vorbis files as stream sources, decoded through libogg and libvorbis's low-level calls:
// compressed bytes are read 4096 at a time from the file's container (opened for every read),
// pages and packets are taken and synthesised, and each float sample becomes 16 bits (times
// 32767, truncated toward zero, clamped). A looping source starts its file (or goes on to its
// loop part) again when the data ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/sound_host.h"
#include "sound/sound_stream.h"

namespace vostel {

class OggSource {
 public:
  // Reads the headers of `name`; nullptr when it is missing or not Vorbis.
  static std::unique_ptr<OggSource> create(SoundHost& host, const std::string& name,
                                           const std::string& loop_name, bool loop);
  ~OggSource();
  OggSource(const OggSource&) = delete;
  OggSource& operator=(const OggSource&) = delete;

  int channels() const;
  uint32_t rate() const;
  // At least `bytes` of interleaved 16-bit PCM (at most one decoded piece more); fewer when a
  // source that does not loop reaches its end. Damaged data gives `bytes` zero bytes.
  std::vector<uint8_t> read(size_t bytes);
  // The end of the data was reached (cleared again by the switch to the loop part).
  bool ended() const { return ended_; }
  // A looping source gave up: a whole pass gave no audio, or the headers failed at a restart.
  bool gave_up() const { return gave_up_; }

 private:
  struct Decoder;
  OggSource(SoundHost& host, std::string name, std::string loop_name, bool loop);
  long block_read();
  bool feed();
  bool headers_init();
  void decoder_clear();
  bool restart();
  void take_pcm(std::vector<uint8_t>& out);

  SoundHost& host_;
  std::unique_ptr<Decoder> d_;
  std::string name_;
  std::string loop_name_;
  std::string container_;
  std::string loop_container_;
  bool in_loop_part_ = false;
  int64_t data_start_ = 0;
  int64_t bytes_read_ = 0;
  int64_t data_length_ = 0;
  bool ended_ = false;
  bool loop_ = false;
  bool gave_up_ = false;
  uint64_t pass_samples_ = 0;  // samples since the headers were last read
};

// Opens the stream's file as Ogg Vorbis: 0 when it plays, -1 when the name is not an ".ogg" name,
// 1 when the file is missing or not Vorbis.
int ogg_source_open(SoundStream& stream, SoundHost& host);

// The bytes of `n` output units; nullopt when the stream has no Ogg source (or a stop time).
std::optional<std::vector<uint8_t>> ogg_source_read(SoundStream& stream, int n);

}  // namespace vostel
