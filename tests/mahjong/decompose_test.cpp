/*
 * Checks how hand_decompose splits a hand into readings, each a pair kind plus a list of sets
 * carrying kind, run-or-triplet type, open mark and fu. Kinds follow the tests' numbering: 2m is
 * 2, 9p is 19, 7s is 27, 7z is 37. Each test builds a hand with make_hand, decomposes it through
 * readings_of and compares each reading as a SetView list, so a mismatch prints the whole list.
 * Cases cover the order of readings by pair kind, three alike read as a triplet, seven pairs and
 * thirteen orphans, called groups placed first, stray call flags, and a random sweep of complete
 * hands.
 */
#include "mahjong/decompose.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mahjong/hand_builder.h"
#include "mahjong/random_hands.h"
#include "mahjong/shape.h"

namespace vostel {
namespace {

using test::make_hand;

// Flattens one set of a reading into plain fields so whole set lists compare with == and print on
// failure.
struct SetView {
  int32_t kind, type, mark, fu;
  bool operator==(const SetView&) const = default;
};
// Any type other than kSequenceSet prints as triplet, so a failing EXPECT_EQ shows readable set
// lists.
std::ostream& operator<<(std::ostream& os, const SetView& s) {
  return os << "{" << s.kind << (s.type == kSequenceSet ? " run" : " triplet") << " mark " << s.mark
            << " fu " << s.fu << "}";
}

// Reads only the first set_count entries of the parallel arrays; later slots are ignored.
std::vector<SetView> sets_of(const HandDecomposition& d) {
  std::vector<SetView> sets;
  for (int i = 0; i < d.set_count; ++i) {
    sets.push_back({d.set_kind[i], d.set_type[i], d.open_mark[i], d.set_fu[i]});
  }
  return sets;
}

// Only the tiles and call flags reach the decomposition; winds and other context fields play no
// part.
Readings readings_of(const HandEval& eval) { return hand_decompose(eval.hand, eval.call_flags); }

// One-letter aliases keep the expected set tables short.
constexpr int32_t R = kSequenceSet;
constexpr int32_t T = kTripletSet;

TEST(MahjongDecomposeTest, ReadingsFollowThePairCandidatesUpward) {
  // 2223455m with the winning 5m has two pair candidates, tried in rising kind. Pair 22 leaves 234
  // and 555; pair 55 leaves 222 and 345. The 555 triplet still carries the concealed 4 fu here,
  // and the 9s triplet gets 8.
  const Readings r = readings_of(make_hand("2223455m777999s", "5m"));
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.items[0].pair_kind, 2);
  EXPECT_EQ(sets_of(r.items[0]),
            (std::vector<SetView>{{2, R, 0, 0}, {5, T, 0, 4}, {27, T, 0, 4}, {29, T, 0, 8}}));
  EXPECT_EQ(r.items[1].pair_kind, 5);
  EXPECT_EQ(sets_of(r.items[1]),
            (std::vector<SetView>{{2, T, 0, 4}, {3, R, 0, 0}, {27, T, 0, 4}, {29, T, 0, 8}}));
}

TEST(MahjongDecomposeTest, ThreeAlikeAreATripletAndFourATripletAndARun) {
  // 111222333m reads only as three triplets, never as three runs of 1-2-3, so the count is 1; sets
  // are listed by rising kind.
  Readings r = readings_of(make_hand("111222333m456p7z", "7z"));
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(sets_of(r.items[0]),
            (std::vector<SetView>{{1, T, 0, 8}, {2, T, 0, 4}, {3, T, 0, 4}, {14, R, 0, 0}}));
  // Four 1m split into the triplet 111 and the run 123, with the triplet first at equal kind.
  r = readings_of(make_hand("111123m456p789s4p", "4p"));
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(sets_of(r.items[0]),
            (std::vector<SetView>{{1, T, 0, 8}, {1, R, 0, 0}, {14, R, 0, 0}, {27, R, 0, 0}}));
}

TEST(MahjongDecomposeTest, SevenPairsAndThirteenOrphansFollowTheStandardReadings) {
  const struct {
    const char* name;
    HandEval hand;
    std::vector<int32_t> types;
  } cases[] = {
      {"seven pairs only", make_hand("1122m3344p5566s7z", "7z"), {kSevenPairsReading}},
      {"double twin runs, then seven pairs",
       make_hand("112233m445566p7s", "7s"),
       {kStandardReading, kSevenPairsReading}},
      // Three standard readings leave no room for seven pairs.
      {"big wheel",
       make_hand("2233445566778p", "8p"),
       {kStandardReading, kStandardReading, kStandardReading}},
      {"thirteen orphans", make_hand("19m19p19s1234567z", "1z"), {kThirteenOrphansReading}},
      {"not complete", make_hand("19m19p19s1234567z", "2m"), {}},
  };
  for (const auto& c : cases) {
    const Readings r = readings_of(c.hand);
    std::vector<int32_t> types;
    for (int i = 0; i < r.count; ++i) types.push_back(r.items[i].type);
    EXPECT_EQ(types, c.types) << c.name;
    // Slots past count must stay zeroed, so a caller reading all kMaxReadings entries sees type 0
    // and no sets.
    for (int i = r.count; i < kMaxReadings; ++i) {
      EXPECT_EQ(r.items[i].type, 0) << c.name << ": unused readings stay zero";
      EXPECT_EQ(r.items[i].set_count, 0) << c.name;
    }
  }
  // The three wheel readings differ in the pair: 2p, 5p and 8p, which are kinds 12, 15 and 18.
  const Readings wheel = readings_of(make_hand("2233445566778p", "8p"));
  EXPECT_EQ(wheel.items[0].pair_kind, 12);
  EXPECT_EQ(wheel.items[1].pair_kind, 15);
  EXPECT_EQ(wheel.items[2].pair_kind, 18);
}

TEST(MahjongDecomposeTest, CalledGroupsComeFirstWithTheirNumbersAndFu) {
  // Four calls and a lone 7z that the winning 7z pairs: the reading is the pair plus the four
  // called groups.
  const HandEval eval = make_hand(
      "7z", "7z", {{kChi, "123m"}, {kPon, "999p"}, {kOpenKan, "5555z"}, {kClosedKan, "2222s"}});
  const Readings r = readings_of(eval);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.items[0].pair_kind, 37);
  // Called groups lead in call order with marks 1, 2, 3 and kClosedKanMark; the open honour kan
  // and the closed simple kan both carry 16 fu.
  EXPECT_EQ(sets_of(r.items[0]),
            (std::vector<SetView>{
                {1, R, 1, 0}, {19, T, 2, 4}, {35, T, 3, 16}, {22, T, kClosedKanMark, 16}}));
  // Any chi, pon or open kan makes the reading open.
  EXPECT_FALSE(reading_is_concealed(r.items[0]));

  const Readings closed =
      readings_of(make_hand("123m456p5z", "5z", {{kClosedKan, "1111z"}, {kClosedKan, "9999m"}}));
  ASSERT_EQ(closed.count, 1);
  // The closed kans lead and the concealed runs follow; the closed honour and terminal kans carry
  // 32 fu each.
  EXPECT_EQ(
      sets_of(closed.items[0]),
      (std::vector<SetView>{
          {31, T, kClosedKanMark, 32}, {9, T, kClosedKanMark, 32}, {1, R, 0, 0}, {14, R, 0, 0}}));
  EXPECT_TRUE(reading_is_concealed(closed.items[0])) << "closed kans keep a hand concealed";
}

// Groups start at slots 0, 3, 6 and 9 only; a flag on slot 12 belongs to no group.
TEST(MahjongDecomposeTest, Slot12NeverStartsAGroup) {
  // With no winning tile the hand is just the pair 1m and the run 123p, plus whatever is planted
  // below.
  HandEval eval = make_hand("11m123p", "");
  eval.hand[12] = 350;
  // A pon flag on slot 12 with a kind-35 code adds no set, so the reading keeps its one run.
  eval.call_flags[12] = kPon;
  const Readings r = readings_of(eval);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(sets_of(r.items[0]), (std::vector<SetView>{{11, R, 0, 0}}));
}

// Flags on the first slots of groups only (the other slots left at 0) make the group and
// still count its other tiles: a reading would get six sets, which no reading can hold.
TEST(MahjongDecomposeTest, MoreThanFourSetsMakeNoReading) {
  HandEval eval;
  // Flags at slots 0, 3 and 6 turn 310, 320 and 330 into three groups; 110 and 111 form the pair
  // and 10 to 90 give three runs, six sets in all.
  eval.hand = {310, 110, 111, 320, 10, 20, 330, 30, 40, 50, 60, 70, 80, 90};
  eval.call_flags = {kPon, 0, 0, kPon, 0, 0, kPon, 0, 0, 0, 0, 0, 0, 0};
  // The shape check still calls this a standard hand, so only decomposition and evaluation reject
  // it.
  ASSERT_EQ(hand_is_complete(eval.hand, eval.call_flags), kStandardShape);
  EXPECT_EQ(readings_of(eval).count, 0);
  EXPECT_EQ(hand_evaluate(eval, MahjongRules{}), 0);
}

TEST(MahjongDecomposeTest, EveryCompleteHandHasAReadingThatUsesAllItsTiles) {
  // A fixed seed keeps the 3000 hands reproducible; the helper's flag alternates between even and
  // odd rounds.
  std::mt19937 rng(8);
  for (int i = 0; i < 3000; ++i) {
    const HandEval eval = test::random_complete_hand(rng, i % 2 == 0);
    const Readings r = readings_of(eval);
    ASSERT_GE(r.count, 1) << i;
    ASSERT_LE(r.count, kMaxReadings) << i;
    for (int j = 0; j < r.count; ++j) {
      // Standard readings must use every tile, so they hold kMaxSets sets; other reading types are
      // not checked here.
      if (r.items[j].type == kStandardReading) {
        EXPECT_EQ(r.items[j].set_count, kMaxSets) << i;
      }
    }
  }
}

}  // namespace
}  // namespace vostel
