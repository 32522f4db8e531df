// Files the streams cannot play are refused when they open (the stream goes, with its message),
// and damaged data plays as silence; nothing crashes, hangs or loops for ever.
#include <gtest/gtest.h>

#include "common/encoding.h"
#include "sound/sound_rig.h"
#include "sound/streams.h"

namespace vostel::test {
namespace {

// Extra fmt bytes for ADPCM: samples per block, the pair count, and then `count` pairs each
// written as 256, 0. Because count is 16-bit, a case such as 300 pairs can be built.
std::vector<uint8_t> adpcm_extra(uint16_t samples_per_block, uint16_t count) {
  std::vector<uint8_t> e;
  put_le(e, samples_per_block, 2);
  put_le(e, count, 2);
  for (uint16_t i = 0; i < count; ++i) {
    put_le(e, 256, 2);
    put_le(e, 0, 2);
  }
  return e;
}

// ADPCM fields with a 256-byte block and 2560 data bytes of 0x21, which is ten blocks.
WavFields adpcm(uint16_t channels, uint16_t samples_per_block, uint16_t count) {
  WavFields w;
  w.tag = 2;
  w.channels = channels;
  w.rate = 22050;
  w.block_align = 256;
  w.bits = 4;
  w.extra = adpcm_extra(samples_per_block, count);
  w.data.assign(2560, 0x21);
  return w;
}

// One refused case: a label for SCOPED_TRACE and the whole file's bytes.
struct Refused {
  const char* what;
  std::vector<uint8_t> bytes;
};

// Each case is a file that the stream must refuse when it opens. Most differ from a good 500-frame
// PCM file in a single point.
std::vector<Refused> refused_files() {
  const std::vector<uint8_t> pcm = counting_frames(500);
  WavFields good;
  good.data = pcm;
  WavFields align0 = good;
  align0.block_align = 0;
  WavFields float_tag = good;
  float_tag.tag = 3;
  WavFields extensible = good;
  extensible.tag = 0xFFFE;
  std::vector<uint8_t> short_fmt = fmt_body(good);
  // 15 bytes, one short of the 16 that the fixed fmt fields take (2+2+4+4+2+2).
  short_fmt.resize(15);
  std::vector<uint8_t> beyond = wav_file(good);
  // Dropping the last 100 bytes leaves the data chunk declaring more bytes than the file holds.
  beyond.resize(beyond.size() - 100);
  return {
      {"empty file", {}},
      {"RIFF header only", riff({})},
      {"no data chunk", riff({chunk("fmt ", fmt_body(good))})},
      {"data before fmt", riff({chunk("data", pcm), chunk("fmt ", fmt_body(good))})},
      {"fmt under 16 bytes", riff({chunk("fmt ", short_fmt), chunk("data", pcm)})},
      {"block align 0", wav_file(align0)},
      {"format tag 3", wav_file(float_tag)},
      {"format tag 0xFFFE", wav_file(extensible)},
      {"data beyond the file", beyond},
      {"data size 0xFFFFFFFF",
       riff({chunk("fmt ", fmt_body(good)), chunk("data", pcm, 0xFFFFFFFFu)})},
      {"chunk size beyond the file", riff({chunk("LIST", {1, 2, 3}, 0x7FFFFFF0u)})},
      {"ADPCM without coefficients", wav_file(adpcm(1, 500, 0))},
      {"ADPCM with 300 coefficients", wav_file(adpcm(1, 500, 300))},
      {"ADPCM samples per block too many", wav_file(adpcm(1, 501, 7))},
      {"ADPCM samples per block 0", wav_file(adpcm(1, 0, 7))},
      {"ADPCM with 3 channels", wav_file(adpcm(3, 74, 7))},
      {"ADPCM without extra bytes", wav_file([] {
         // A valid ADPCM format with its extra bytes removed, so fmt_body writes neither the
         // extra-size field nor the coefficients.
         WavFields w = adpcm(1, 500, 7);
         w.extra.clear();
         return w;
       }())},
      {"Ogg that is not Ogg", {'O', 'g', 'g', 'S', 0, 2, 9, 9, 9}},
  };
}

// Each refused file is started as a looping stream. After 200 ms the stream must be gone (status
// 0), and exactly one message naming the file must have been posted.
TEST(SoundMalformed, RefusedAtOpenWithTheMessage) {
  for (const Refused& c : refused_files()) {
    SCOPED_TRACE(c.what);
    SoundRig rig;
    // Only the "Ogg that is not Ogg" case starts with 'O', so it alone is named .ogg; every other
    // case opens as .wav.
    const bool ogg = c.bytes.size() > 4 && c.bytes[0] == 'O';
    const std::string name = ogg ? "bad.ogg" : "bad.wav";
    write_file(rig.path(name), c.bytes);
    const uint32_t id = stream_start(rig.sound, name, "", 1000, true);
    rig.run_ms(200);
    EXPECT_EQ(stream_status(rig.sound, id), 0);
    // sjis converts only the literal parts; the file name is appended as it stands.
    EXPECT_EQ(
        sound_take_posted(rig.sound),
        std::vector<std::string>{sjis("ファイル[") + name + sjis("]が発見できませんでした。")});
  }
}

// A 3-byte LIST chunk is followed by its pad byte. If the reader did not skip the pad, it would
// misread the fmt chunk header. The file must play with no message, and the samples written must
// start with the data chunk's bytes unchanged.
TEST(SoundMalformed, OddChunkIsFollowedByItsPadByte) {
  SoundRig rig;
  const std::vector<uint8_t> pcm = counting_frames(500, 9);
  write_file(rig.path("odd.wav"), riff({chunk("LIST", {1, 2, 3}),
                                        {0},
                                        chunk("fmt ", fmt_body(WavFields())),
                                        chunk("data", pcm)}));
  stream_start(rig.sound, "odd.wav", "", 1000, false);
  rig.run_ms(200);
  EXPECT_TRUE(sound_take_posted(rig.sound).empty());
  const std::vector<uint8_t> w = rig.written();
  ASSERT_GE(w.size(), pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), w.begin()));
}

// A data chunk of 0 bytes. Without looping, the stream reports 0 after 1.5 s; with looping, it
// reports -1.
TEST(SoundMalformed, EmptyDataEndsEvenWhenLooping) {
  for (const bool loop : {false, true}) {
    SoundRig rig;
    write_file(rig.path("empty.wav"), pcm_wav({}));
    const uint32_t id = stream_start(rig.sound, "empty.wav", "", 1000, loop);
    rig.run_ms(1500);
    EXPECT_EQ(stream_status(rig.sound, id), loop ? -1 : 0);
  }
}

// Two Ogg files with nothing decodable to loop over. Each is started as a looping stream and,
// after 8 s, must not report 1. It is then stopped so the next file starts on a rig with no stream
// left over.
TEST(SoundMalformed, OggThatCannotGoRoundEnds) {
  SoundRig rig;
  // Headers and no audio at all.
  write_file(rig.path("none.wav"), pcm_wav({}));
  tool(kOggenc, {"-Q", "-o", rig.path("none.ogg"), rig.path("none.wav")});
  // Damaged audio pages after good headers.
  tool(kSox, {"-n", "-r", "44100", "-c", "1", "-b", "16", rig.path("some.wav"), "synth", "0.5",
              "sine", "440"});
  tool(kOggenc, {"-Q", "-o", rig.path("damaged.ogg"), rig.path("some.wav")});
  std::vector<uint8_t> damaged = file_bytes(rig.path("damaged.ogg"));
  // Every seventh byte, from the middle of the file to its end, is XORed with 0x5A.
  for (size_t i = damaged.size() / 2; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
  write_file(rig.path("damaged.ogg"), damaged);

  for (const char* name : {"none.ogg", "damaged.ogg"}) {
    SCOPED_TRACE(name);
    const uint32_t id = stream_start(rig.sound, name, "", 1000, true);
    rig.run_ms(8000);
    EXPECT_NE(stream_status(rig.sound, id), 1);
    stream_stop(rig.sound, id);
  }
}

}  // namespace
}  // namespace vostel::test
