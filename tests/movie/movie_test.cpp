// Movies as a player sees them: a movie generated at test time plays over the game screen on the
// virtual clock, its last picture stays, its sound reaches the device at the volume the script
// asked for, and the files the movie window must not open are refused without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "movenc/movenc.h"
#include "movie/engine_movie.h"
#include "movie/movie_decoder.h"
#include "persist/settings.h"
#include "support/game_folder.h"
#include "support/png_fixture.h"
#include "support/scoped_env.h"
#include "support/script_test.h"
#include "support/temp_dir.h"

namespace vostel::test {
namespace {

// One second of a solid colour at 10 pictures a second, 64 x 48, with a tone when asked.
void write_solid_movie(const std::string& path, uint32_t rgb, int32_t tone_hz = 0) {
  movenc::MovieRecipe recipe;
  recipe.pixel = [rgb](int32_t, int32_t, int32_t) { return rgb; };
  recipe.tone_hz = tone_hz;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string error;
  ASSERT_TRUE(movenc::write_movie(path, recipe, error)) << error;
}

bool reddish(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60;
}

std::string last_frame_file(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.back();
}

TEST(MovieDecoderTest, PicturesFollowTheClockAndTheSoundLastsAsLongAsThePictures) {
  TempDir dir;
  const std::string path = dir / "red.avi";
  write_solid_movie(path, 0xFF0000, 440);
  MovieDecoder movie;
  std::string error;
  ASSERT_TRUE(movie.open(path, 32, 24, error)) << error;
  EXPECT_TRUE(movie.has_audio());
  std::vector<uint8_t> sound;
  movie.advance(0, sound);
  ASSERT_TRUE(movie.has_picture());
  const MoviePicture& p = movie.picture();
  EXPECT_EQ(p.width, 32);
  EXPECT_EQ(p.height, 24);
  EXPECT_EQ(p.stride % 4, 0);
  EXPECT_GT(p.bgr[2], 200);  // red, in blue-green-red order
  EXPECT_LT(p.bgr[0], 60);
  EXPECT_TRUE(movie.playing(0));
  for (int64_t t = 0; t <= 1200; t += 10) movie.advance(t, sound);
  EXPECT_TRUE(movie.playing(990));
  EXPECT_FALSE(movie.playing(1200));
  // One second of 44100 Hz 16-bit stereo, give or take the resampler's edges.
  EXPECT_NEAR(static_cast<double>(movie.audio_bytes()), 176400.0, 2000.0);
  EXPECT_EQ(static_cast<int64_t>(sound.size()), movie.audio_bytes());
}

TEST(MovieDecoderTest, FilesThatAreNoMovieOrReachElsewhereAreRefused) {
  TempDir dir;
  write_solid_movie(dir / "ok.avi", 0x00FF00);
  const std::string good = read_file(dir / "ok.avi");
  struct Case {
    const char* name;
    std::string bytes;
    int32_t width = 64;
    int32_t height = 48;
  };
  const std::vector<Case> cases = {
      {"empty.avi", ""},
      {"garbage.avi", std::string(4096, '\x7f')},
      {"list.m3u8", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/x.ts\n"},
      {"concat.txt", "ffconcat version 1.0\nfile 'ok.avi'\n"},
      {"sdp.sdp", "v=0\nc=IN IP4 127.0.0.1\nm=video 9 RTP/AVP 96\n"},
      {"truncated.avi", good.substr(0, 300)},
      {"ok.avi", good, 0, 48},
      {"ok.avi", good, 64, kMovieMaxSide + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string("case-") + c.name);
    write_file(path, c.bytes);
    MovieDecoder movie;
    std::string error;
    EXPECT_FALSE(movie.open(path, c.width, c.height, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(movie.playing(0));
  }
}

TEST(MovieDecoderTest, ADamagedMovieEndsWithoutHanging) {
  TempDir dir;
  write_solid_movie(dir / "ok.avi", 0x0000FF, 440);
  std::string bytes = read_file(dir / "ok.avi");
  // Scribble over the data after the headers, keep the length.
  for (size_t i = bytes.size() / 3; i < bytes.size(); i += 7) bytes[i] ^= 0x5A;
  const std::string path = dir / "damaged.avi";
  write_file(path, bytes);
  MovieDecoder movie;
  std::string error;
  if (!movie.open(path, 64, 48, error)) return;  // refused outright: just as good
  std::vector<uint8_t> sound;
  for (int64_t t = 0; t <= 20000 && movie.playing(t); t += 50) movie.advance(t, sound);
  EXPECT_FALSE(movie.playing(20000));
}

TEST(MovieDecoderTest, TheNameIsFoundAsGivenThenInTheMovieFolder) {
  TempDir dir;
  write_file(dir / "top.avi", "x");
  write_file(dir / "movie/inner.avi", "x");
  write_file(dir / "movie/top.avi", "x");
  EXPECT_EQ(movie_resolve(dir.path(), "top.avi"), dir / "top.avi");
  EXPECT_EQ(movie_resolve(dir.path(), "INNER.AVI"), dir / "movie/inner.avi");
  EXPECT_EQ(movie_resolve(dir.path(), "none.avi"), std::nullopt);
  EXPECT_EQ(movie_resolve(dir.path(), "..\\top.avi"), std::nullopt);
  EXPECT_EQ(movie_resolve(dir.path(), "movie"), std::nullopt);  // a folder is no movie
}

// The game: a red movie in the upper left quarter of a black 64 x 48 screen, waited for, then a
// little more time with the ended movie's last picture still up.
constexpr const char* kPlayAndWait = R"(
main:
  sys timer_get 0
  push.i 24
  push.i 32
  push.i 0
  push.i 0
  push.i 1
  push.s "red.avi"
  sysp movie_play 6
  push.i 0
  sysp movie_wait 1
  sys timer_get 0
  sys movie_is_play 0
  sysp debugout 3
  push.i 300
  sysp time_wait 1
  sysp system_end 0
)";

TEST(MovieProgramTest, AMovieIsSeenOverTheGameAndWaitedForOnTheVirtualClock) {
  GameFolder game("TITLEBAR vostel|movie\nCLIENT_WIDTH 64\nCLIENT_HEIGHT 48\n");
  write_solid_movie(game.dir / "movie/red.avi", 0xFF0000, 440);
  game.module("start", std::string(".entry main\n") + kEmptyInit + kPlayAndWait);
  const std::string frames = game.dir / "frames";
  EXPECT_EQ(game.run({"--exit-after", "10000", "--frames-dir", frames}), 0) << game.boxes();
  EXPECT_EQ(game.boxes(), "");
  std::istringstream line(game.log_texts());
  int64_t playing = -1, t1 = 0, t0 = 0;
  line >> playing >> t1 >> t0;
  EXPECT_EQ(playing, 0) << game.log_texts();
  EXPECT_GE(t1 - t0, 1000) << game.log_texts();
  EXPECT_LT(t1 - t0, 1100) << game.log_texts();
  const auto frame = read_frame(last_frame_file(frames));
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 64);
  EXPECT_TRUE(reddish(frame->rgb(10, 10))) << std::hex << frame->rgb(10, 10);
  EXPECT_TRUE(reddish(frame->rgb(31, 23))) << std::hex << frame->rgb(31, 23);
  EXPECT_EQ(frame->rgb(40, 30), 0u) << "the game screen beside the movie";
  EXPECT_NE(game.settings().find("AbnormalMovieTerminateFlg"), std::string::npos);
}

TEST(MovieProgramTest, AMissingMovieIsReportedAndTheGuardIsSetBack) {
  GameFolder game;
  game.module("start", std::string(".entry main\n") + kEmptyInit +
                           "main:\n  push.s \"none.avi\"\n  sysp movie_play 1\n"
                           "  sys movie_is_play 0\n  sysp debugout 1\n  sysp system_end 0\n");
  EXPECT_EQ(game.run({"--on-error", "retry"}), 0);
  EXPECT_NE(game.boxes().find("movie_play : ムービーファイル[none.avi]が存在しません"),
            std::string::npos)
      << game.boxes();
  EXPECT_EQ(game.log_texts().substr(game.log_texts().size() - 3), "0 \n");
}

// A movie in the game folder of an in-process engine, for what only the engine's state shows;
// its settings are kept in a folder of its own.
struct MovieGame : ScriptGame {
  MovieGame() {
    write_solid_movie(dir / "movie/tone.avi", 0x00FF00, 440);
    prepare_sources();
  }
  TempDir registry;
  ScopedEnv registry_root{"VOSTEL_REGISTRY_ROOT", registry.path()};
};

TEST(MovieEngineTest, TheGuardLeftSetByACrashKeepsEveryMovieFromPlaying) {
  MovieGame g;
  ASSERT_EQ(settings_set_int(g.engine, "AbnormalMovieTerminateFlg", 1), 0);
  g.module("start",
           ".entry main\nmain:\n  push.s \"tone.avi\"\n  sysp movie_play 1\n"
           "  sys movie_is_play 0\n  stp.i @p@GLOBAL\n  ret\n");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.global_int("@p@GLOBAL"), 0);
  EXPECT_EQ(g.engine.movie->window, nullptr);
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(settings_get_int(g.engine, "AbnormalMovieTerminateFlg", 0), 1);
}

TEST(MovieEngineTest, ThePendingVolumeServesTheNextMovieOnly) {
  MovieGame g;
  g.module("start", R"(.entry main
main:
  push.i 500
  sysp movie_volume 1
  push.i 0
  push.s "tone.avi"
  sysp movie_play 2
  push.i 100
  sysp time_wait 1
  push.i 0
  push.s "tone.avi"
  sysp movie_play 2
  push.i 100000
  sysp time_wait 1
  ret
)");
  g.prepare();
  g.run("start", 3);
  const Movie& m = *g.engine.movie;
  ASSERT_NE(m.window, nullptr) << g.box_texts();
  EXPECT_TRUE(movie_is_playing(g.engine));
  EXPECT_EQ(m.volume, 500);
  EXPECT_NE(m.ring, 0u);
  g.run("start", 50);
  EXPECT_EQ(m.volume, 1000);
  EXPECT_EQ(m.pending_volume, 1000);
  movie_close(g.engine);
  EXPECT_FALSE(movie_is_playing(g.engine));
  EXPECT_EQ(m.ring, 0u);
}

}  // namespace
}  // namespace vostel::test
