/*
 * Decodes an Ogg Vorbis byte range into interleaved 16-bit PCM for a sound stream. `create`
 * locates the file, and `headers_init` reads the three header packets and sets up synthesis.
 * `read` then takes pages from the sync layer, which is fed by `block_read` from the container
 * path at `data_start_ + bytes_read_`, and turns each synthesised piece into bytes through
 * `take_pcm`. When data ends, a looping source clears the decoder and reads the headers again,
 * switching once to its loop file when a loop name is given. `ogg_source_open` and
 * `ogg_source_read` connect this to a `SoundStream`.
 */
#include "sound/ogg_source.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>

#include "common/sjis.h"
#include "sound/file_io.h"

namespace vostel {
namespace {

// Used both as the most bytes read per refill and as the size asked of the sync buffer.
constexpr long kBlock = 4096;

}  // namespace

// The libogg and libvorbis state, with what of it is set up and must be cleared.
struct OggSource::Decoder {
  ogg_sync_state oy{};
  ogg_stream_state os{};
  ogg_page og{};
  ogg_packet op{};
  vorbis_info vi{};
  vorbis_comment vc{};
  vorbis_dsp_state vd{};
  vorbis_block vb{};
  // Each flag is set right after its init call, so a header failure midway lets `decoder_clear`
  // tear down exactly what was made.
  bool sync = false;
  bool stream = false;
  bool info = false;
  bool dsp = false;
};

OggSource::OggSource(SoundHost& host, std::string name, std::string loop_name, bool loop)
    : host_(host),
      d_(std::make_unique<Decoder>()),
      name_(std::move(name)),
      loop_name_(std::move(loop_name)),
      loop_(loop) {}

OggSource::~OggSource() { decoder_clear(); }

std::unique_ptr<OggSource> OggSource::create(SoundHost& host, const std::string& name,
                                             const std::string& loop_name, bool loop) {
  const std::optional<SoundFile> file = host.locate(name);
  if (!file) return nullptr;
  std::unique_ptr<OggSource> s(new OggSource(host, name, loop_name, loop));
  s->container_ = file->container;
  s->data_start_ = file->start;
  s->data_length_ = file->size;
  // On a header failure `s` is destroyed, and its destructor clears whatever part of the decoder
  // had been initialised.
  if (!s->headers_init()) return nullptr;
  return s;
}

int OggSource::channels() const { return d_->vi.channels; }
uint32_t OggSource::rate() const { return static_cast<uint32_t>(std::max(d_->vi.rate, 0L)); }

long OggSource::block_read() {
  // The request is the smaller of 4096 and the bytes left in the range. For example, 1000 bytes
  // left gives a request of 1000. Nothing left returns 0, which callers take as the end of the
  // data, not an error.
  const long request = static_cast<long>(std::min<int64_t>(kBlock, data_length_ - bytes_read_));
  if (request <= 0) return 0;
  char* buffer = ogg_sync_buffer(&d_->oy, kBlock);
  if (!buffer) return -1;
  const std::string& path = in_loop_part_ ? loop_container_ : container_;
  const size_t got = file_read_at(path, data_start_ + bytes_read_,
                                  reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(request));
  bytes_read_ += static_cast<int64_t>(got);
  // Whatever was read is handed to the sync layer even on a short read. A short read still returns
  // -1: with 1000 requested and 600 got, the result is -1, so a truncated file counts as damage.
  ogg_sync_wrote(&d_->oy, static_cast<long>(got));
  return static_cast<long>(got) == request ? request : -1;
}

bool OggSource::feed() { return block_read() > 0; }

bool OggSource::headers_init() {
  Decoder& d = *d_;
  bytes_read_ = 0;
  ogg_sync_init(&d.oy);
  d.sync = true;
  // The first page must yield the identification header as its first packet, and its serial number
  // selects the logical stream.
  if (block_read() <= 0 || ogg_sync_pageout(&d.oy, &d.og) != 1) return false;
  ogg_stream_init(&d.os, ogg_page_serialno(&d.og));
  d.stream = true;
  vorbis_info_init(&d.vi);
  vorbis_comment_init(&d.vc);
  d.info = true;
  if (ogg_stream_pagein(&d.os, &d.og) < 0 || ogg_stream_packetout(&d.os, &d.op) != 1 ||
      vorbis_synthesis_headerin(&d.vi, &d.vc, &d.op) < 0) {
    return false;
  }
  int headers = 0;
  // The comment and setup headers may span several pages. A page result of 0 means more bytes are
  // needed, and `feed` fails when the range ends before both are found.
  while (headers < 2) {
    const int page = ogg_sync_pageout(&d.oy, &d.og);
    if (page < 0) return false;
    if (page == 0) {
      if (!feed()) return false;
      continue;
    }
    ogg_stream_pagein(&d.os, &d.og);
    while (headers < 2) {
      const int packet = ogg_stream_packetout(&d.os, &d.op);
      if (packet == 0) break;
      if (packet < 0 || vorbis_synthesis_headerin(&d.vi, &d.vc, &d.op) < 0) return false;
      ++headers;
    }
  }
  if (d.vi.channels < 1 || d.vi.rate < 1) return false;
  // One more block is read ahead. Only a read error fails here; a range that is already exhausted
  // does not.
  if (block_read() < 0) return false;
  if (vorbis_synthesis_init(&d.vd, &d.vi) != 0) return false;
  vorbis_block_init(&d.vd, &d.vb);
  d.dsp = true;
  // The per-pass count restarts here, so `restart` can tell whether the pass that just ended
  // produced any audio.
  pass_samples_ = 0;
  return true;
}

void OggSource::decoder_clear() {
  Decoder& d = *d_;
  if (d.stream) ogg_stream_clear(&d.os);
  if (d.dsp) {
    vorbis_block_clear(&d.vb);
    vorbis_dsp_clear(&d.vd);
  }
  if (d.info) {
    vorbis_comment_clear(&d.vc);
    vorbis_info_clear(&d.vi);
  }
  if (d.sync) ogg_sync_clear(&d.oy);
  // The reset to a default `Decoder` clears every flag, so a second clear (by the destructor after
  // a failed restart) does nothing.
  d = Decoder{};
}

// Starts the file again, or its loop part; false when the source must give up instead.
bool OggSource::restart() {
  // A pass without a sample would go round for ever inside one refill.
  if (pass_samples_ == 0) return false;
  decoder_clear();
  // Only the first restart of a source with a loop name switches files. Later restarts re-read the
  // loop part, because `in_loop_part_` is now set. Without a loop name the same range restarts and
  // `ended_` stays set.
  if (!in_loop_part_ && !loop_name_.empty()) {
    const std::optional<SoundFile> file = host_.locate(loop_name_);
    if (!file) return false;
    loop_container_ = file->container;
    data_start_ = file->start;
    data_length_ = file->size;
    in_loop_part_ = true;
    ended_ = false;
  }
  return headers_init();
}

void OggSource::take_pcm(std::vector<uint8_t>& out) {
  Decoder& d = *d_;
  const int channels = d.vi.channels;
  // Frames are taken in pieces of at most 4096 / channels. Stereo, for example, gives 2048 frames,
  // or 8192 bytes, per piece.
  const int most = std::max(1, 4096 / channels);
  float** pcm = nullptr;
  int samples = 0;
  while ((samples = vorbis_synthesis_pcmout(&d.vd, &pcm)) > 0) {
    const int frames = std::min(samples, most);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * channels * 2);
    uint8_t* p = out.data() + at;
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < channels; ++c) {
        // Worked example: 0.5f becomes 16383.5 and truncates to 16383; -1.0f becomes -32767; 1.2f
        // becomes 39320 and clamps to 32767. The low byte is written first.
        const int v = std::clamp(static_cast<int>(pcm[c][i] * 32767.f), -32768, 32767);
        *p++ = static_cast<uint8_t>(v);
        *p++ = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
      }
    }
    // This tells libvorbis how many frames were consumed. The loop drains until `pcmout` reports
    // nothing ready.
    vorbis_synthesis_read(&d.vd, frames);
    pass_samples_ += static_cast<uint64_t>(frames);
  }
}

std::vector<uint8_t> OggSource::read(size_t bytes) {
  // A source that ended without looping, has given up, or never finished its headers answers with
  // `bytes` zero bytes, never a short vector.
  if ((ended_ && !loop_) || gave_up_ || !d_->dsp) return std::vector<uint8_t>(bytes, 0);
  Decoder& d = *d_;
  std::vector<uint8_t> out;
  out.reserve(32768);
  // The target is checked only between pages, so one page's packets can overshoot `bytes`.
  while (out.size() < bytes) {
    bool end = false;
    const int page = ogg_sync_pageout(&d.oy, &d.og);
    // Lost sync counts as damage: whatever was decoded in this call is dropped for a block of
    // silence.
    if (page < 0) return std::vector<uint8_t>(bytes, 0);
    if (page == 0) {
      const long got = block_read();
      if (got < 0) return std::vector<uint8_t>(bytes, 0);
      // A refill that gets nothing means the range is exhausted, which ends this pass like an
      // end-of-stream page.
      end = got == 0;
    } else {
      ogg_stream_pagein(&d.os, &d.og);
      for (;;) {
        const int packet = ogg_stream_packetout(&d.os, &d.op);
        if (packet == 0) break;
        if (packet < 0) return std::vector<uint8_t>(bytes, 0);
        // A packet that fails synthesis is skipped rather than treated as fatal, and `take_pcm`
        // still drains whatever is ready.
        if (vorbis_synthesis(&d.vb, &d.op) == 0) vorbis_synthesis_blockin(&d.vd, &d.vb);
        take_pcm(out);
      }
      // An end-of-stream page ends the pass even if bytes remain in the range.
      end = ogg_page_eos(&d.og) != 0;
    }
    if (!end) continue;
    ended_ = true;
    // A one-shot source returns what it has, which may be shorter than `bytes`.
    if (!loop_) break;
    if (!restart()) {
      // After this, `read` returns zero bytes on every call, and `ogg_source_read` stops the
      // stream's looping.
      gave_up_ = true;
      break;
    }
  }
  return out;
}

int ogg_source_open(SoundStream& s, SoundHost& host) {
  // The test is case-insensitive and matches ".ogg" anywhere in the name, not only at its end.
  if (sjis_to_lower(s.file_name).find(".ogg") == std::string::npos) return -1;
  std::unique_ptr<OggSource> source =
      OggSource::create(host, s.file_name, s.loop_file_name, s.loop);
  if (!source) return 1;
  // The channel count is capped to fit the format's 16-bit field. Source and output formats are
  // identical, so no conversion stage is set up.
  const WaveFormat format =
      wave_pcm16(static_cast<uint16_t>(std::min(source->channels(), 65535)), source->rate());
  s.source_format = format;
  s.output_format = format;
  // Both units are 44100 bytes, so `ogg_source_read` asks for `n` x 44100 bytes; n = 2 asks for
  // 88200.
  s.input_unit = 44100;
  s.output_unit = 44100;
  s.read_position = 0;
  s.ended = false;
  s.ogg = std::move(source);
  return 0;
}

std::optional<std::vector<uint8_t>> ogg_source_read(SoundStream& s, int n) {
  if (!s.ogg || s.stop_time != kTimeNone) return std::nullopt;
  std::vector<uint8_t> out = s.ogg->read(static_cast<size_t>(n) * 44100);
  if (s.ogg->gave_up()) {
    // A looping source that cannot go round ends like a one-shot.
    s.loop = false;
  }
  // The end is marked once, when the source first reports it, or whenever the source has given up.
  if ((!s.ended && s.ogg->ended()) || s.ogg->gave_up()) stream_mark_end(s);
  return out;
}

}  // namespace vostel
