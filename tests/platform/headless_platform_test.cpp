/*
 * Tests the headless platform: a clock that by default moves only when sleep_ms is called, message
 * boxes answered first from a queue and then by an error policy, each logged as a JSON line, input
 * scripts parsed into events stamped with offsets from the clock's start, and presented frames
 * kept in memory and optionally written as numbered PNG files. poll_event hands out a timed event
 * only once the clock has reached its time, so the tests advance it with sleep_ms.
 */
#include "platform/headless/headless_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::read_file;
using test::TempDir;
using ::testing::HasSubstr;

TEST(HeadlessPlatformTest, VirtualClockMovesOnlyWhenSleeping) {
  HeadlessPlatform p;
  // The virtual clock starts at 100000 ms, and reading it twice does not move it.
  EXPECT_EQ(p.now_ms(), 100000u);
  EXPECT_EQ(p.now_ms(), 100000u);
  p.sleep_ms(16);
  EXPECT_EQ(p.now_ms(), 100016u);
  p.sleep_ms(0);  // a zero sleep still lets a millisecond pass
  EXPECT_EQ(p.now_ms(), 100017u);

  HeadlessOptions real;
  real.virtual_clock = false;
  HeadlessPlatform r(real);
  const uint32_t t0 = r.now_ms();
  EXPECT_GE(t0, 100000u);
  r.sleep_ms(2);
  // With the real clock only lower bounds hold; it still starts at 100000 or later.
  EXPECT_GE(r.now_ms() - t0, 2u);
}

TEST(HeadlessPlatformTest, BoxesAreAnsweredFromTheQueueThenByPolicyAndLogged) {
  TempDir dir;
  HeadlessOptions options;
  options.box_log_path = dir / "boxes.jsonl";
  // "retry:1" answers one error box with Retry, and later ones with Cancel when Cancel is offered.
  ASSERT_TRUE(parse_error_policy("retry:1", options.on_error));
  HeadlessPlatform p(options);
  p.queue_box_answer(BoxAnswer::kNo);
  struct Case {
    BoxKind kind;
    BoxButtons buttons;
    BoxAnswer expected;
  };
  // The single queued answer goes to the first box whatever its kind; after that, boxes that are
  // not errors take OK, Yes or Retry from their buttons.
  const Case cases[] = {
      {BoxKind::kQuestion, BoxButtons::kYesNo, BoxAnswer::kNo},         // from the queue
      {BoxKind::kError, BoxButtons::kRetryCancel, BoxAnswer::kRetry},   // retry:1 ...
      {BoxKind::kError, BoxButtons::kRetryCancel, BoxAnswer::kCancel},  // ... then cancel
      {BoxKind::kError, BoxButtons::kOk, BoxAnswer::kOk},
      {BoxKind::kPlain, BoxButtons::kOkCancel, BoxAnswer::kOk},  // others: OK or Yes
      {BoxKind::kWarning, BoxButtons::kYesNo, BoxAnswer::kYes},
      {BoxKind::kPlain, BoxButtons::kRetryCancel, BoxAnswer::kRetry},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.message_box(c.kind, c.buttons, "題", "本文\n\"引用\""), c.expected);
  }
  ASSERT_EQ(p.boxes().size(), std::size(cases));
  const std::string log = read_file(options.box_log_path);
  const auto first = nlohmann::json::parse(log.substr(0, log.find('\n')));
  EXPECT_EQ(first["kind"], "question");
  EXPECT_EQ(first["caption"], "題");
  EXPECT_EQ(first["text"], "本文\n\"引用\"");
  EXPECT_EQ(first["buttons"], "yes_no");
  EXPECT_EQ(first["answer"], "no");
  // One log line per box, so the newline count equals the number of cases; the text's own line
  // break stays escaped inside the JSON.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(std::size(cases)));

  ErrorPolicy policy;
  EXPECT_TRUE(parse_error_policy("cancel", policy));
  EXPECT_TRUE(parse_error_policy("retry", policy));
  // A count after "retry:" must be a non-negative number, and an unknown name such as abort is
  // rejected.
  for (const char* bad : {"", "retry:", "retry:x", "retry:-1", "abort"}) {
    EXPECT_FALSE(parse_error_policy(bad, policy)) << bad;
  }
}

TEST(HeadlessPlatformTest, InputScriptsParseIntoTimedEvents) {
  InputScriptError error;
  const auto events = parse_input_script(
      "# a comment\n"
      "100 click left 10 20\n"
      "50 key RETURN   # pressed first\n"
      "200 wheel -120\n"
      "300 key_down 0x41\n"
      "300 menu 40001\n"
      "400 drop /tmp/a.png /tmp/b.png\n"
      "500 close\n",
      &error);
  ASSERT_TRUE(events.has_value()) << error.line << ": " << error.message;
  // Seven lines give nine events because click and key each produce a press and a release; events
  // are sorted by time, so the key at 50 comes first.
  ASSERT_EQ(events->size(), 9u);
  EXPECT_EQ((*events)[0].at_ms, 50u);
  EXPECT_EQ((*events)[0].event.key, 0x0D);
  EXPECT_EQ((*events)[1].event.type, EventType::kKeyUp);
  // The release follows the key press by 30 ms: 50, then 80.
  EXPECT_EQ((*events)[1].at_ms, 80u);
  EXPECT_EQ((*events)[2].event.type, EventType::kMouseDown);
  EXPECT_EQ((*events)[2].event.x, 10);
  EXPECT_EQ((*events)[4].event.wheel, -120);
  EXPECT_EQ((*events)[5].event.key, 'A');
  // Events at the same time keep their file order: key_down at 300 is index 5 and menu is index 6.
  EXPECT_EQ((*events)[6].event.command, 40001);
  EXPECT_EQ((*events)[7].event.files.size(), 2u);
  EXPECT_EQ(events->back().event.type, EventType::kClose);

  const std::pair<const char*, const char*> bad[] = {
      {"x key A", "bad time"},           {"10 key NOPE", "unknown key"},
      {"10 click up 1 2", "BUTTON X Y"}, {"10 jump", "unknown event"},
      {"10 focus 2", "0 or 1"},          {"10", "expected"},
  };
  for (const auto& [text, message] : bad) {
    EXPECT_FALSE(parse_input_script(std::string("\n") + text, &error).has_value()) << text;
    EXPECT_EQ(error.line, 2) << text;
    EXPECT_THAT(error.message, HasSubstr(message)) << text;
  }
  EXPECT_EQ(virtual_key_code("F12"), 0x7B);
  EXPECT_EQ(virtual_key_code("esc"), 0x1B);
}

TEST(HeadlessPlatformTest, TimedEventsArriveWhenTheirTimeHasCome) {
  TempDir dir;
  test::write_file(dir / "input.txt", "0 key SPACE\n100 close\n");
  HeadlessPlatform p;
  std::string error;
  ASSERT_TRUE(p.load_input_file(dir / "input.txt", &error)) << error;
  EXPECT_FALSE(p.load_input_file(dir / "missing.txt", &error));
  Event e;
  ASSERT_TRUE(p.poll_event(e));
  EXPECT_EQ(e.type, EventType::kKeyDown);
  // An event's time is the clock's start plus its script offset, so offset 0 is stamped 100000.
  EXPECT_EQ(e.time, 100000u);
  EXPECT_FALSE(p.poll_event(e));  // the key's release is due at 30 ms
  p.sleep_ms(99);
  ASSERT_TRUE(p.poll_event(e));
  // At 100099 ms the release at offset 30 is due, but close at offset 100 is not.
  EXPECT_EQ(e.type, EventType::kKeyUp);
  EXPECT_FALSE(p.poll_event(e));
  p.sleep_ms(1);
  ASSERT_TRUE(p.poll_event(e));
  EXPECT_EQ(e.type, EventType::kClose);
  EXPECT_EQ(e.time, 100100u);
}

TEST(HeadlessPlatformTest, FramesAreKeptAndWrittenAsPng) {
  TempDir dir;
  HeadlessOptions options;
  options.frames_dir = dir.path();
  HeadlessPlatform p(options);
  // 2 x 2 BGR with rows padded to 8 bytes: blue, green / red, white.
  const uint8_t pixels[] = {255, 0, 0,   0,   255, 0,   0xEE, 0xEE,  //
                            0,   0, 255, 255, 255, 255, 0xEE, 0xEE};
  p.present({pixels, 2, 2, 8}, {});
  p.present({pixels, 2, 2, 8}, {});
  EXPECT_EQ(p.frames_presented(), 2u);
  // The kept frame is packed without the row padding: 12 bytes for 2 x 2 BGR pixels.
  EXPECT_EQ(p.last_frame(), std::vector<uint8_t>({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
  const std::string png = read_file(dir / "frame-000002.png");
  ASSERT_GT(png.size(), 8u);
  // Bytes 1 to 3 of a PNG signature spell "PNG"; files are numbered per present from 1, six digits
  // wide.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_TRUE(test::file_exists(dir / "frame-000001.png"));
}

}  // namespace
}  // namespace vostel
