#include "sound/wav_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/sjis.h"
#include "sound/adpcm.h"

namespace vostel {
namespace {

// The largest "fmt " chunk read: room for an ADPCM record with 256 coefficient pairs.
constexpr uint32_t kFmtMax = 4096;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool read_format(const ReadAt& read, int64_t at, uint32_t size, WaveFormat& out) {
  if (size < 16 || size > kFmtMax) return false;
  std::vector<uint8_t> b(size);
  if (read(at, b.data(), size) != size) return false;
  out.tag = u16(&b[0]);
  out.channels = u16(&b[2]);
  out.rate = u32(&b[4]);
  out.avg_bytes = u32(&b[8]);
  out.block_align = u16(&b[12]);
  out.bits = u16(&b[14]);
  out.extra.assign(b.begin() + std::min<ptrdiff_t>(18, size), b.end());
  return true;
}

// Units and the ring's format for a format the streams play; false for any other.
bool layout_units(WavLayout& out) {
  const WaveFormat& f = out.source;
  if (f.block_align == 0 || f.channels == 0) return false;
  if (f.tag == kWaveTagPcm) {
    out.input_unit = 44100 - 44100 % f.block_align;
    out.output_unit = out.input_unit;
    out.output = f;
  } else if (f.tag == kWaveTagAdpcm) {
    AdpcmLayout layout;
    if (!adpcm_layout(f, layout)) return false;
    out.input_unit = 11025 - 11025 % f.block_align;
    out.output_unit = 4 * out.input_unit;
    out.output = wave_pcm16(f.channels, f.rate);
  } else {
    return false;
  }
  return out.input_unit > 0;
}

bool contains_ext(const std::string& name, const char* ext) {
  return sjis_to_lower(name).find(ext) != std::string::npos;
}

uint8_t silence_byte(const SoundStream& s) {
  return s.output_format && s.output_format->bits == 8 ? 0x80 : 0;
}

// Output bytes that `in` bytes of the current part's data decode to.
size_t decoded_size(const SoundStream& s, size_t in) {
  const WaveFormat& f = *s.source_format;
  if (f.tag == kWaveTagPcm) return in;
  AdpcmLayout layout;
  if (!adpcm_layout(f, layout)) return 0;
  const size_t blocks = (in + f.block_align - 1) / f.block_align;
  return blocks * layout.samples_per_block * 2u * f.channels;
}

// Reads `count` bytes of the current part from the read position and appends them decoded; a
// part that cannot be read, or a bad ADPCM block, gives silence of the same length.
void append_part(SoundStream& s, size_t count, std::vector<uint8_t>& out) {
  const std::string& path = s.in_loop_part ? s.loop_container : s.container;
  std::vector<uint8_t> in(count);
  const size_t got = file_read_at(path, s.data_start + s.read_position, in.data(), count);
  const size_t start = out.size();
  if (got > 0) {
    in.resize(got);
    if (s.source_format->tag == kWaveTagPcm) {
      out.insert(out.end(), in.begin(), in.end());
    } else {
      adpcm_decode(*s.source_format, in, out);
    }
  }
  out.resize(start + decoded_size(s, count), silence_byte(s));
}

}  // namespace

bool wav_parse(const ReadAt& read, int64_t size, WavLayout& out) {
  if (size < 12) return false;
  std::optional<WaveFormat> format;
  int64_t pos = 12;
  while (pos + 8 <= size) {
    uint8_t h[8];
    if (read(pos, h, 8) != 8) return false;
    const uint32_t chunk = u32(h + 4);
    const int64_t body = pos + 8;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      WaveFormat f;
      if (body + chunk > size || !read_format(read, body, chunk, f)) return false;
      format = std::move(f);
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!format || chunk == 0xFFFFFFFFu || body + chunk > size) return false;
      out.source = *format;
      if (!layout_units(out)) return false;
      out.data_start = body;
      const uint32_t whole = chunk - chunk % format->block_align;
      if (whole > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
      out.data_length = static_cast<int32_t>(whole);
      return true;
    }
    // Chunks of odd size are followed by a pad byte.
    pos = body + chunk + (chunk & 1);
  }
  return false;
}

int wav_source_open(SoundStream& s, SoundHost& host, const std::string& name, bool loop_part) {
  if (!contains_ext(name, ".wav")) return -1;
  const std::optional<SoundFile> file = host.locate(name);
  if (!file) return 1;
  const SoundFile f = *file;
  const ReadAt read = [&f](int64_t offset, uint8_t* dst, size_t count) -> size_t {
    if (offset < 0 || offset > f.size) return 0;
    const size_t room = static_cast<size_t>(f.size - offset);
    return file_read_at(f.container, f.start + offset, dst, std::min(count, room));
  };
  WavLayout layout;
  if (!wav_parse(read, f.size, layout)) return 1;
  (loop_part ? s.loop_container : s.container) = f.container;
  s.data_start = f.start + layout.data_start;
  s.source_format = layout.source;
  // The ring keeps the format of the first file.
  if (!loop_part) s.output_format = layout.output;
  s.read_position = 0;
  s.data_length = layout.data_length;
  s.input_unit = layout.input_unit;
  s.output_unit = layout.output_unit;
  s.ended = false;
  return 0;
}

std::optional<std::vector<uint8_t>> wav_source_read(SoundStream& s, SoundHost& host, int n) {
  if (s.ogg || !s.source_format || s.stop_time != kTimeNone) return std::nullopt;
  if (s.source_format->tag != kWaveTagPcm && s.source_format->tag != kWaveTagAdpcm) {
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  int64_t left = static_cast<int64_t>(n) * s.input_unit;
  while (left > 0) {
    const int64_t chunk = std::min<int64_t>(left, s.data_length - s.read_position);
    if (chunk > 0) {
      append_part(s, static_cast<size_t>(chunk), out);
      s.read_position += static_cast<int32_t>(chunk);
      left -= chunk;
    }
    if (s.read_position < s.data_length) continue;
    s.read_position = 0;
    if (!s.loop_file_name.empty() && !s.in_loop_part && s.loop) {
      s.in_loop_part = true;
      if (wav_source_open(s, host, s.loop_file_name, true) == 0) continue;
      // A loop part that cannot be played ends the sound as a one-shot.
      s.loop = false;
    }
    if (!s.ended) stream_mark_end(s);
    // Without data there is nothing to go round: the rest of the unit is silence.
    if (!s.loop || s.data_length == 0) {
      out.resize(out.size() + decoded_size(s, static_cast<size_t>(left)), silence_byte(s));
      break;
    }
  }
  return out;
}

}  // namespace vostel
