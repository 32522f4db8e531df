// The command-line evaluator: its JSON Lines in and out, and the program itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "mahjong-eval/eval_json.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Pinfu and tanyao: 2m3m4m 3p4p5p 6s7s8s 2s3s 5m5m, winning on 4s.
json pinfu_context() {
  // Slot 13, code 240, is the winning tile; the two-sided wait on 2s3s is why the output lists
  // waits 21 and 24.
  return json{{"hand", {20, 30, 40, 50, 51, 130, 140, 150, 220, 230, 260, 270, 280, 240}},
              {"call_flags", json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
              {"self_draw", 0},
              {"riichi", 0},
              {"own_wind", 1},
              {"round_wind", 0},
              {"after_kan", 0},
              {"ippatsu", 0},
              {"first_turn", 0},
              {"last_tile", 0},
              {"dora_indicators", json::array()}};
}

// Goes through the same line function the program uses, so tests compare parsed JSON rather than
// text.
json evaluate(const json& input) { return json::parse(mahjong_eval::evaluate_line(input.dump())); }

TEST(MahjongEvalToolTest, OutputKeysInOrderWithUtf8Names) {
  // The exact text is checked: keys in this fixed order, no spaces, and yaku names written as raw
  // UTF-8 rather than escapes.
  const std::string line = mahjong_eval::evaluate_line(pinfu_context().dump());
  EXPECT_EQ(line,
            R"({"complete":1,"fu":30,"han":2,"ron_points":20,"dealer_share":10,)"
            R"("non_dealer_share":5,"yaku":[{"name":"平和","han":1},{"name":"タンヤオ","han":1}],)"
            R"("waits":[21,24]})");
}

TEST(MahjongEvalToolTest, ThirteenTilesGiveWaitsOnly) {
  json input = pinfu_context();
  // Code 600 on the last slot leaves thirteen tiles, so nothing scores but the waits are still
  // computed.
  input["hand"][13] = 600;
  const json out = evaluate(input);
  EXPECT_EQ(out["complete"], 0);
  EXPECT_EQ(out["ron_points"], 0);
  EXPECT_EQ(out["yaku"], json::array());
  EXPECT_EQ(out["waits"], json::array({21, 24}));
}

TEST(MahjongEvalToolTest, ContextAndRulesReachTheEvaluation) {
  json input = pinfu_context();
  input["self_draw"] = 1;
  input["riichi"] = true;  // booleans stand for 0 and 1
  input["dora_indicators"] = {10, 140};
  // call_flags_2 is accepted when it has the same 14-entry shape as call_flags.
  input["call_flags_2"] = json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // rules is an object of named integer switches; every key must be one the tool knows.
  input["rules"] = {{"ConEn", 1}, {"tumopin", 0}, {"akau", 1}, {"kuitan", 0}, {"M_maj_mode", 4}};
  const json out = evaluate(input);
  ASSERT_FALSE(out.contains("error")) << out;
  // No pinfu on a self-draw under these rules; dora 2m and 5p, and the red 5p.
  EXPECT_EQ(out["yaku"], json::parse(R"([{"name":"立直","han":1},{"name":"タンヤオ","han":1},
      {"name":"自摸","han":1},{"name":"ドラ３","han":3}])"));
  // Riichi, tanyao and self-draw at 1 han each, plus three dora, give 6.
  EXPECT_EQ(out["han"], 6);
  EXPECT_EQ(out["ron_points"], 120);
}

TEST(MahjongEvalToolTest, BadInputGetsAnErrorLine) {
  // Copies the working context with one key replaced, so each case fails for one reason only.
  const auto with = [](const char* key, json value) {
    json input = pinfu_context();
    input[key] = std::move(value);
    return input.dump();
  };
  json missing = pinfu_context();
  missing.erase("own_wind");
  // 4294967296 is 2 to the 32nd, beyond any 32-bit range, and 2.5 is not an integer; both must be
  // refused as not 32-bit integers.
  const struct {
    std::string line;
    const char* message;
  } cases[] = {
      {"", "not valid JSON"},
      {"{\"hand\": [", "not valid JSON"},
      {"[1, 2]", "one JSON object"},
      {missing.dump(), "missing key \"own_wind\""},
      {with("hand", json::array({1, 2, 3})), "\"hand\" must be a list of 14"},
      {with("call_flags", "none"), "\"call_flags\" must be a list of 14"},
      {with("call_flags_2", json::array({0})), "\"call_flags_2\" must be a list of 14"},
      {with("hand", json::parse("[20,30,40,50,51,130,140,150,220,230,260,270,280,2.5]")),
       "32-bit integers"},
      {with("hand", json::parse("[20,30,40,50,51,130,140,150,220,230,260,270,280,4294967296]")),
       "32-bit integers"},
      {with("riichi", 3), "\"riichi\" must be an integer from 0 to 2"},
      {with("own_wind", -1), "\"own_wind\" must be an integer from 0 to 3"},
      {with("round_wind", "East"), "\"round_wind\" must be an integer"},
      {with("self_draw", 2), "\"self_draw\""},
      {with("dora_indicators", json::array({600})), "tile codes from 0 to 399"},
      {with("dora_indicators", json(std::vector<int>(25, 10))), "at most 24"},
      {with("rules", json::array()), "\"rules\" must be an object"},
      {with("rules", {{"uradora", 1}}), "unknown rule \"uradora\""},
      {with("rules", {{"kuitan", "yes"}}), "rule \"kuitan\" must be an integer"},
      {with("selfdraw", 1), "unknown key \"selfdraw\""},
  };
  for (const auto& c : cases) {
    // With no callback and exceptions off, parse returns a discarded value on bad text, so a
    // non-JSON reply fails is_object instead of throwing.
    const json out = json::parse(mahjong_eval::evaluate_line(c.line), nullptr, false);
    ASSERT_TRUE(out.is_object()) << c.line;
    // An error reply holds the error key and nothing else.
    ASSERT_EQ(out.size(), 1u) << c.line;
    EXPECT_THAT(out.value("error", std::string()), HasSubstr(c.message)) << c.line;
  }
}

TEST(MahjongEvalToolTest, ProgramAnswersEveryLine) {
  test::TempDir dir;
  // Four input lines: a context, junk, an empty line, and the context again ending in CRLF.
  test::write_file(dir / "in.jsonl",
                   pinfu_context().dump() + "\nnonsense\n\n" + pinfu_context().dump() + "\r\n");
  std::string out;
  // exec hands the shell's exit status to the program, and stdin comes from the file.
  ASSERT_EQ(test::run_program("/bin/sh",
                              {"-c", std::string("exec '") + MAHJONG_EVAL_BINARY + "' < '" +
                                         (dir / "in.jsonl") + "'"},
                              &out),
            0);
  std::istringstream lines(out);
  std::vector<json> results;
  for (std::string line; std::getline(lines, line);) results.push_back(json::parse(line));
  // Each input line, the empty one included, gets exactly one output line.
  ASSERT_EQ(results.size(), 4u) << out;
  EXPECT_EQ(results[0]["ron_points"], 20);
  EXPECT_TRUE(results[1].contains("error"));
  EXPECT_TRUE(results[2].contains("error"));
  // The trailing carriage return does not change the result.
  EXPECT_EQ(results[3], results[0]);

  ASSERT_EQ(test::run_program(MAHJONG_EVAL_BINARY, {"--help"}, &out), 0);
  EXPECT_THAT(out, HasSubstr("dora_indicators"));
  // An unknown option exits with status 2.
  EXPECT_EQ(test::run_program(MAHJONG_EVAL_BINARY, {"--bogus"}, &out), 2);
}

}  // namespace
}  // namespace vostel
