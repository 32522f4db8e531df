// The decoders beside the tools that made their files: MS ADPCM sample-exact against sox, Ogg
// Vorbis against oggdec.
#include <gtest/gtest.h>

#include "sound/adpcm.h"
#include "sound/ogg_source.h"
#include "sound/sound_rig.h"
#include "sound/wav_source.h"

namespace vostel::test {
namespace {

// Returns a reader over a vector that it captures by reference, so the vector must outlive every
// call. A negative offset or one at or past the end reads 0 bytes. Otherwise the count is clipped
// to what remains: with 10 bytes, offset 8 and count 4, it copies 2 bytes.
ReadAt read_bytes(const std::vector<uint8_t>& b) {
  return [&b](int64_t offset, uint8_t* dst, size_t count) -> size_t {
    if (offset < 0 || static_cast<size_t>(offset) >= b.size()) return 0;
    const size_t n = std::min(count, b.size() - static_cast<size_t>(offset));
    std::copy_n(b.begin() + offset, n, dst);
    return n;
  };
}

// For mono and then stereo, sox encodes a two-tone sine as MS ADPCM and also decodes it back to
// raw little-endian 16-bit samples. The test decodes the WAV's data chunk with adpcm_decode and
// requires the result to match sox byte for byte.
TEST(SoundAdpcm, DecodesLikeSox) {
  for (const char* channels : {"1", "2"}) {
    SCOPED_TRACE(channels);
    TempDir dir;
    const std::string wav = dir / "a.wav";
    const std::string raw = dir / "a.raw";
    // Loud enough to clip and to swing through negative predictions.
    tool(kSox, {"-n", "-r", "22050", "-c", channels, "-e", "ms-adpcm", wav, "synth", "0.7", "sine",
                "300", "sine", "1234", "vol", "0.99"});
    // The reference that the decoder must reproduce exactly.
    tool(kSox, {wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw});
    const std::vector<uint8_t> file = file_bytes(wav);
    WavLayout layout;
    ASSERT_TRUE(wav_parse(read_bytes(file), static_cast<int64_t>(file.size()), layout));
    ASSERT_EQ(layout.source.tag, kWaveTagAdpcm);
    // Only the bytes of the data chunk go to the decoder, using the offset and length that
    // wav_parse found.
    const std::vector<uint8_t> data(file.begin() + layout.data_start,
                                    file.begin() + layout.data_start + layout.data_length);
    std::vector<uint8_t> out;
    ASSERT_GT(adpcm_decode(layout.source, data, out), 0u);
    const std::vector<uint8_t> expected = file_bytes(raw);
    // sox stops at the sample count of the "fact" chunk, inside the last block.
    ASSERT_GE(out.size(), expected.size());
    // Our output covers the whole last block, so it is cut to sox's length before comparing; only
    // a shorter output fails the check above.
    out.resize(expected.size());
    EXPECT_TRUE(out == expected);
  }
}

TEST(SoundAdpcm, BadPredictorIndexGivesNothing) {
  // One mono 256-byte block. In MS ADPCM its 7-byte header yields 2 samples and each of the other
  // 249 bytes yields 2 more: 2 + 498 = 500 samples per block.
  WaveFormat f{kWaveTagAdpcm, 1, 22050, 11155, 256, 4, {}};
  put_le(f.extra, 500, 2);  // samples per block
  put_le(f.extra, 1, 2);    // one coefficient pair
  // The one pair is 256, 0, so a valid block may only choose predictor index 0.
  put_le(f.extra, 256, 2);
  put_le(f.extra, 0, 2);
  // The first byte of a mono block picks the coefficient pair. An index with no pair makes the
  // decoder refuse the whole block, returning 0 and leaving out empty.
  std::vector<uint8_t> block(256, 0x11);
  block[0] = 1;  // no such pair
  std::vector<uint8_t> out;
  EXPECT_EQ(adpcm_decode(f, block, out), 0u);
  EXPECT_TRUE(out.empty());
  block[0] = 0;
  // With index 0 the same block decodes to 1000 bytes: 500 samples of 2 bytes each.
  EXPECT_EQ(adpcm_decode(f, block, out), 1000u);
}

// Encodes 1.7 s of a two-tone sine with oggenc and decodes it with oggdec. OggSource must end with
// exactly as many samples as oggdec produced, each within 2 of oggdec's.
TEST(SoundOgg, DecodesToTheLengthOfOggdec) {
  for (const char* channels : {"1", "2"}) {
    SCOPED_TRACE(channels);
    SoundRig rig;
    tool(kSox, {"-n", "-r", "44100", "-c", channels, "-b", "16", rig.path("src.wav"), "synth",
                "1.7", "sine", "440", "sine", "3000", "vol", "0.9"});
    tool(kOggenc, {"-Q", "-q", "3", "-o", rig.path("a.ogg"), rig.path("src.wav")});
    tool(kOggdec, {"-Q", "-R", "-o", rig.path("a.raw"), rig.path("a.ogg")});
    std::unique_ptr<OggSource> ogg = OggSource::create(rig.host, "a.ogg", "", false);
    ASSERT_TRUE(ogg);
    std::vector<uint8_t> pcm;
    // The cap of 100 reads keeps a source that never ends from hanging the test; the assert below
    // then fails instead.
    for (int i = 0; i < 100 && !ogg->ended(); ++i) {
      const std::vector<uint8_t> piece = ogg->read(44100);
      pcm.insert(pcm.end(), piece.begin(), piece.end());
    }
    ASSERT_TRUE(ogg->ended());
    const std::vector<int16_t> ours = samples16(pcm);
    const std::vector<int16_t> theirs = samples16(file_bytes(rig.path("a.raw")));
    ASSERT_EQ(ours.size(), theirs.size());
    // Only the sample count must match exactly; each value may differ by up to 2.
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_NEAR(ours[i], theirs[i], 2) << "sample " << i;
  }
}

// Plays a short Ogg as a looping stream through the rig and compares what reached the device with
// three back-to-back copies of oggdec's output.
TEST(SoundOgg, LoopingStreamGoesRoundWithoutAGap) {
  SoundRig rig;
  tool(kSox, {"-n", "-r", "22050", "-c", "1", "-b", "16", rig.path("src.wav"), "synth", "0.4",
              "sine", "440"});
  tool(kOggenc, {"-Q", "-o", rig.path("l.ogg"), rig.path("src.wav")});
  tool(kOggdec, {"-Q", "-R", "-o", rig.path("l.raw"), rig.path("l.ogg")});
  const uint32_t id = stream_start(rig.sound, "l.ogg", "", 1000, true);
  // The first pass is heard once the four units queued ahead of it (4 s at this rate) played.
  rig.run_ms(4500);
  EXPECT_EQ(stream_status(rig.sound, id), -1);
  const std::vector<int16_t> one = samples16(file_bytes(rig.path("l.raw")));
  const std::vector<int16_t> w = samples16(rig.written());
  // Sample i is compared with one[i % one.size()], so any gap or overlap at a seam shifts every
  // later sample and fails. With N samples per pass, w[N] must equal one[0].
  ASSERT_GT(w.size(), 3 * one.size());
  for (size_t i = 0; i < 3 * one.size(); ++i) {
    ASSERT_NEAR(w[i], one[i % one.size()], 2) << "sample " << i;
  }
}

// A stereo intro followed by a looping part. The written samples must be the whole intro and then
// the loop part three times, with nothing lost or inserted at either join.
TEST(SoundOgg, IntroThenLoopPartWithoutAGap) {
  SoundRig rig;
  for (const char* part : {"intro", "loop"}) {
    const std::string wav = rig.path(std::string(part) + ".wav");
    tool(kSox, {"-n", "-r", "22050", "-c", "2", "-b", "16", wav, "synth", "0.3", "sine",
                part[0] == 'i' ? "300" : "500"});
    tool(kOggenc, {"-Q", "-o", rig.path(std::string(part) + ".ogg"), wav});
    tool(kOggdec, {"-Q", "-R", "-o", rig.path(std::string(part) + ".raw"),
                   rig.path(std::string(part) + ".ogg")});
  }
  stream_start(rig.sound, "intro.ogg", "loop.ogg", 1000, true);
  rig.run_ms(500);
  const std::vector<int16_t> intro = samples16(file_bytes(rig.path("intro.raw")));
  const std::vector<int16_t> loop = samples16(file_bytes(rig.path("loop.raw")));
  const std::vector<int16_t> w = samples16(rig.written());
  ASSERT_GT(w.size(), intro.size() + 3 * loop.size());
  for (size_t i = 0; i < intro.size() + 3 * loop.size(); ++i) {
    // The index counts interleaved 16-bit values, so i == intro.size() maps to loop[0]. From there
    // the loop part repeats.
    const int16_t want = i < intro.size() ? intro[i] : loop[(i - intro.size()) % loop.size()];
    ASSERT_NEAR(w[i], want, 2) << "sample " << i;
  }
}

}  // namespace
}  // namespace vostel::test
