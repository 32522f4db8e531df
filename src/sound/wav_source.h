// WAV files as stream sources: the RIFF chunk walk that finds the format and the sample data,
// and the refills that read the data (PCM as it is, Microsoft ADPCM decoded) unit by unit, going
// on from the loop start or into the loop part within the same refill so that loops have no gap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/file_io.h"
#include "sound/sound_host.h"
#include "sound/sound_stream.h"
#include "sound/wave_format.h"

namespace vostel {

struct WavLayout {
  WaveFormat source;
  WaveFormat output;        // what the ring gets: the PCM itself, or 16-bit PCM for ADPCM
  int64_t data_start = 0;   // offset of the sample data from the file's first byte
  int32_t data_length = 0;  // whole blocks
  int32_t input_unit = 0;
  int32_t output_unit = 0;
};

// Walks the chunks of a RIFF WAVE file of `size` bytes (read through `read`, offsets from the
// file's first byte). False for a file the streams cannot play: no "fmt " before "data", a
// format record under 16 bytes, block align 0, a format tag other than PCM and ADPCM, an ADPCM
// record whose channels, samples per block or coefficients do not fit, data beyond the file.
bool wav_parse(const ReadAt& read, int64_t size, WavLayout& out);

// Opens `name` (the stream's file, or its loop part) into the stream: 0 when it plays, -1 when
// the name is not a ".wav" name, 1 when the file is missing or cannot be played.
int wav_source_open(SoundStream& stream, SoundHost& host, const std::string& name, bool loop_part);

// The bytes of `n` output units in the ring's format; nullopt when the stream is not a WAV
// stream this reader serves (or has a stop time). At the end of the data the refill goes on from
// the start (or in the loop part) when the stream loops, else the rest is silence and the end is
// marked on the stream.
std::optional<std::vector<uint8_t>> wav_source_read(SoundStream& stream, SoundHost& host, int n);

}  // namespace vostel
