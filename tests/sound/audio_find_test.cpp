// Script sound names to files: folder and extension dropped, ".ogg" before ".wav".
#include <gtest/gtest.h>

#include "sound/audio_find.h"
#include "sound/sound_rig.h"

namespace vostel::test {
namespace {

TEST(SoundAudioFind, BaseNameWithOggBeforeWav) {
  SoundRig rig;
  write_file(rig.path("bgm01.ogg"), "x");
  write_file(rig.path("bgm01.wav"), "x");
  write_file(rig.path("se02.wav"), "x");
  // A Shift-JIS name whose second byte is 0x5C, the backslash.
  const std::string so = "\x83\x5C";
  write_file(rig.path(so + ".wav"), "x");
  const struct {
    std::string script, file;
  } cases[] = {
      {"bgm01", "bgm01.ogg"},
      {"bgm01.wav", "bgm01.ogg"},
      {"music\\bgm01.mp3", "bgm01.ogg"},
      {"c:/x/y.z/bgm01", "bgm01.ogg"},
      {"se02", "se02.wav"},
      {"sound\\se02.ogg", "se02.wav"},
      {so, so + ".wav"},
      {"none", ""},
      {"se02\\", ""},
  };
  for (const auto& c : cases) {
    std::string found = "stale";
    EXPECT_EQ(audio_file_find(rig.host, c.script, found), !c.file.empty()) << c.script;
    EXPECT_EQ(found, c.file) << c.script;
  }
}

}  // namespace
}  // namespace vostel::test
