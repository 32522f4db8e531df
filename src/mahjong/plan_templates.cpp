// The plan templates and the level table: which template each character level uses, as data.
#include <array>
#include <span>

#include "mahjong/plan.h"
#include "mahjong/plan_blocks.h"

namespace vostel {
namespace {

// Masks chosen when the template is applied: a random suit s, the triplet mask t (s or
// honours), two different suits i and j.
enum VarMask : int8_t {
  // These are negative so they never clash with a KindMask (0..6) or with a fixed kind given as a
  // step's argument; resolve swaps them for the masks that choose_masks drew.
  kMaskS = -1,
  kMaskT = -2,
  kMaskI = -3,
  kMaskJ = -4,
};

// This tells choose_masks how to fill the Masks for one application of a template. Suits are
// numbered as KindMask, so kMaskCharacters..kMaskBamboo are 2..4.
enum class Suits : uint8_t {
  kNone,
  kRandom,          // s = r % 3 + 2
  kRandomOrHonour,  // s as above; t = s when r % 3 = 1, else honours
  kFixedOrHonour,   // s = the template's suit; t as above
  kFixed,           // s = the template's suit
  kTwoDifferent,    // i and j, two different suits
};

// apply_flags uses this to set the draft's riichi and calls_allowed before any block is planned;
// Template::riichi and Template::calls are read only under kSet.
enum class Flags : uint8_t {
  kSet,            // riichi and calls as given
  kKeep,           // as they are
  kMaybeCalls,     // maybe_calls
  kCallsOffMaybe,  // calls := 0, then maybe_calls
  kSimplesCalls,   // riichi 0; calls one time in three
};

// One line of a template: plan_block runs `times` times with `arg` after resolve, so arg holds a
// KindMask, a VarMask or, for kFixedTriplet, a kind.
struct Step {
  Block block;
  int8_t arg = 0;
  uint8_t times = 1;
};

// A hand recipe is applied as flags first, then suit masks, then its steps in order; step_count
// says how many of `steps` are used, and `suit` matters only for kFixed and kFixedOrHonour.
struct Template {
  Flags flags;
  int8_t riichi = 0;
  int8_t calls = 0;
  Suits suits = Suits::kNone;
  int8_t suit = 0;
  std::array<Step, 5> steps{};
  uint8_t step_count = 0;
};

// These index kTemplates, so their order must match the order of that table's entries.
enum TemplateId : uint8_t {
  kBasic,
  kTriplets,
  kAllSimples,
  kHonourFlush,
  kFullFlush,
  kThirteenOrphans,
  kTwinRun,
  kTripleRun,
  kSevenPairs,
  kAllPons,
  kAllRuns,
  kSimpleRuns,
  kBambooOutside,
  kClosedSimpleRuns,
  kMostlyPonsWithRun,
  kTerminalRuns,
  kStraight,
  kOpenRunTrio,
  kOutsideRuns,
  kTwoSuits,
  kDragonStart,
  kCharacterPureFlush,
  kCharacterHonourFlush,
  kCirclePureFlush,
  kCircleHonourFlush,
  kBambooHalfFlush,
  kSymmetric,
  kHonourPons,
  kDragonPon,
  kClosedPons,
  kDragons,
  kPureStraight,
  kOpenBasic,
  kDragonPons,
  kSimplePons,
  kConcealedPons,   // level 39: all triplets, no calls
  kSimpleRunsKept,  // level 40: simple runs, flags as they are
  // Level 39 sets its own flags before these.
  kThirteenOrphansKept,
  kDragonsKept,
  kTemplateCount,
};

using B = Block;

// Builds a Template at compile time, copying the listed steps in order. At most five steps fit, so
// a repeated block is one Step with its times, as in {B::kSequence, 0, 4}.
constexpr Template tpl(Flags f, int8_t riichi, int8_t calls, std::initializer_list<Step> steps,
                       Suits suits = Suits::kNone, int8_t suit = 0) {
  Template t{f, riichi, calls, suits, suit, {}, 0};
  for (const Step& s : steps) t.steps[t.step_count++] = s;
  return t;
}

// Half flush: an honour pair, a triplet under t, a sequence in suit s and two mostly-sequence
// blocks in s.
constexpr Template flush_with_honours(Flags f, int8_t riichi, int8_t calls, Suits suits,
                                      int8_t suit = 0) {
  return tpl(f, riichi, calls,
             {{B::kPair, kMaskHonours},
              {B::kTriplet, kMaskT},
              {B::kSequence, kMaskS},
              {B::kMostlySeq, kMaskS, 2}},
             suits, suit);
}

// Pure flush: every block is in suit s, and riichi and calls come from maybe_calls.
constexpr Template pure_flush(Suits suits, int8_t suit = 0) {
  return tpl(Flags::kMaybeCalls, 0, 0,
             {{B::kPair, kMaskS},
              {B::kTriplet, kMaskS},
              {B::kSequence, kMaskS},
              {B::kMostlySeq, kMaskS, 2}},
             suits, suit);
}

constexpr Flags kSet = Flags::kSet;

// Indexed by TemplateId, so each labelled entry must stay in the enum's order. Steps run top to
// bottom, so a block's place decides which tiles are still left in the set for it.
constexpr std::array<Template, kTemplateCount> kTemplates = {
    /* kBasic */ tpl(
        kSet, 1, 0,
        {{B::kPair, 0}, {B::kSequence, 0}, {B::kSequence, kMaskEdge}, {B::kEither, 0, 2}}),
    /* kTriplets */
    tpl(kSet, 0, 1,
        {{B::kPair, 0},
         {B::kTriplet, kMaskEdge},
         {B::kTriplet, kMaskHonours},
         {B::kSequence, 0, 2}}),
    /* kAllSimples */
    tpl(Flags::kSimplesCalls, 0, 0,
        {{B::kPair, kMaskSimple}, {B::kSequence, kMaskSimple, 2}, {B::kEither, kMaskSimple, 2}}),
    /* kHonourFlush */ flush_with_honours(Flags::kCallsOffMaybe, 0, 0, Suits::kRandomOrHonour),
    /* kFullFlush */ pure_flush(Suits::kRandom),
    /* kThirteenOrphans */ tpl(kSet, 1, 0, {{B::kThirteenOrphans}}),
    /* kTwinRun */
    tpl(kSet, 1, 0, {{B::kPair, 0}, {B::kTwinRun}, {B::kSequence, 0}, {B::kTriplet, 0}}),
    /* kTripleRun */ tpl(kSet, 0, 1, {{B::kPair, 0}, {B::kTripleRun}, {B::kTriplet, 0}}),
    /* kSevenPairs */ tpl(kSet, 1, 0, {{B::kSevenPairs}}),
    /* kAllPons */ tpl(kSet, 0, 1, {{B::kPair, 0}, {B::kTriplet, 0, 4}}),
    /* kAllRuns */ tpl(kSet, 0, 0, {{B::kPair, 0}, {B::kSequence, 0, 4}}),
    /* kSimpleRuns */ tpl(kSet, 0, 1, {{B::kPair, kMaskSimple}, {B::kSequence, kMaskSimple, 4}}),
    /* kBambooOutside */
    tpl(kSet, 0, 1,
        {{B::kPair, kMaskBamboo}, {B::kSequence, kMaskEdge, 3}, {B::kTriplet, kMaskHonours}}),
    /* kClosedSimpleRuns */
    tpl(kSet, 1, 0, {{B::kPair, kMaskSimple}, {B::kSequence, kMaskSimple, 4}}),
    /* kMostlyPonsWithRun */
    tpl(kSet, 0, 1, {{B::kPair, 0}, {B::kTriplet, 0, 3}, {B::kSequence, 0}}),
    /* kTerminalRuns */
    tpl(kSet, 0, 1, {{B::kPair, 0}, {B::kTerminalRuns}, {B::kTriplet, kMaskHonours}}),
    /* kStraight */ tpl(kSet, 0, 1, {{B::kPair, 0}, {B::kStraight}, {B::kTriplet, 0}}),
    /* kOpenRunTrio */ tpl(kSet, 0, 1, {{B::kTripleRunUntested}, {B::kTriplet, 0}, {B::kPair, 0}}),
    /* kOutsideRuns */ tpl(kSet, 0, 1, {{B::kPair, kMaskEdge}, {B::kSequence, kMaskEdge, 4}}),
    /* kTwoSuits */
    tpl(kSet, 1, 0, {{B::kPair, kMaskJ}, {B::kSequence, kMaskI, 3}, {B::kTriplet, kMaskJ}},
        Suits::kTwoDifferent),
    /* kDragonStart */
    tpl(kSet, 0, 1, {{B::kDragonPon}, {B::kPair, 0}, {B::kTriplet, 0, 2}, {B::kDragonStartLast}}),
    /* kCharacterPureFlush */ pure_flush(Suits::kFixed, kMaskCharacters),
    /* kCharacterHonourFlush */
    flush_with_honours(Flags::kCallsOffMaybe, 0, 0, Suits::kFixedOrHonour, kMaskCharacters),
    /* kCirclePureFlush */ pure_flush(Suits::kFixed, kMaskCircles),
    /* kCircleHonourFlush */
    flush_with_honours(Flags::kCallsOffMaybe, 0, 0, Suits::kFixedOrHonour, kMaskCircles),
    /* kBambooHalfFlush */ flush_with_honours(kSet, 0, 1, Suits::kFixedOrHonour, kMaskBamboo),
    /* kSymmetric */ tpl(Flags::kKeep, 0, 0, {{B::kSymmetric}}),
    /* kHonourPons */
    tpl(Flags::kKeep, 0, 0,
        {{B::kPair, kMaskI}, {B::kTriplet, kMaskHonours, 2}, {B::kSequence, kMaskJ, 2}},
        Suits::kTwoDifferent),
    /* kDragonPon */
    tpl(kSet, 1, 1, {{B::kDragonPon}, {B::kPair, 0}, {B::kSequence, 0, 2}, {B::kTriplet, 0}}),
    /* kClosedPons */ tpl(kSet, 1, 0, {{B::kPair, 0}, {B::kTriplet, 0, 3}, {B::kEither, 0}}),
    /* kDragons */
    tpl(kSet, 0, 1,
        {{B::kPair, 0},
         {B::kFixedTriplet, 35},
         {B::kFixedTriplet, 36},
         {B::kFixedTriplet, 37},
         {B::kTriplet, 0}}),
    /* kPureStraight */
    tpl(Flags::kKeep, 0, 0, {{B::kStraight}, {B::kPair, 0}, {B::kTriplet, kMaskHonours}}),
    /* kOpenBasic */
    tpl(kSet, 0, 1,
        {{B::kPair, 0}, {B::kSequence, 0}, {B::kSequence, kMaskEdge}, {B::kEither, 0, 2}}),
    /* kDragonPons */
    tpl(kSet, 0, 1, {{B::kPair, 0}, {B::kSequence, 0, 2}, {B::kTriplet, kMaskEdge, 2}}),
    /* kSimplePons */ tpl(kSet, 0, 1, {{B::kPair, kMaskSimple}, {B::kTriplet, kMaskSimple, 4}}),
    /* kConcealedPons */ tpl(kSet, 0, 0, {{B::kPair, 0}, {B::kTriplet, 0, 4}}),
    /* kSimpleRunsKept */
    tpl(Flags::kKeep, 0, 0, {{B::kPair, kMaskSimple}, {B::kSequence, kMaskSimple, 4}}),
    /* kThirteenOrphansKept */ tpl(Flags::kKeep, 0, 0, {{B::kThirteenOrphans}}),
    /* kDragonsKept */
    tpl(Flags::kKeep, 0, 0,
        {{B::kPair, 0},
         {B::kFixedTriplet, 35},
         {B::kFixedTriplet, 36},
         {B::kFixedTriplet, 37},
         {B::kTriplet, 0}}),
};

// How a level chooses among its templates.
enum class Pick : uint8_t {
  kOne,    // options[0]
  kHalf,   // half the time options[0], else options[1]
  kRoll3,  // options[r % 3]
  kRoll6,  // options[r % 6]
  kRoll7,  // options[r % 7]
};

// What a level changes before or after its template.
enum class Adjust : uint8_t {
  kNone,
  kCallsOff,                // calls := 0
  kCallsOnRandomRiichi,     // calls := 1, riichi := r & 1
  kCallsOnRiichiOff,        // calls := 1, riichi := 0
  kBothOff,                 // calls := 0, riichi := 0
  kCallsOffRiichiOn,        // calls := 0, riichi := 1
  kBeforeRiichiOffCallsOn,  // riichi := 0, calls := 1 before the template
};

// One level's choice of template. Unused option slots are zero, which is kBasic, but no pick
// reaches them: each recipe fills as many slots as its Pick reads.
struct Recipe {
  Pick pick = Pick::kOne;
  std::array<TemplateId, 7> options{};
  Adjust adjust = Adjust::kNone;
};

constexpr Recipe one(TemplateId t, Adjust a = Adjust::kNone) { return {Pick::kOne, {t}, a}; }
constexpr Recipe half(TemplateId a, TemplateId b, Adjust adj = Adjust::kNone) {
  return {Pick::kHalf, {a, b}, adj};
}
// The engine's "pick" lists choose their entries by r % 3 = 1, 2, 0.
constexpr Recipe pick3(TemplateId first, TemplateId second, TemplateId third,
                       Adjust a = Adjust::kNone) {
  // options[r % 3] must give first at r % 3 = 1, second at 2 and third at 0, so third goes in slot
  // 0. For example, pick3(kBasic, kAllSimples, kHonourFlush) with r = 7 gives r % 3 = 1 and so
  // kBasic.
  return {Pick::kRoll3, {third, first, second}, a};
}
// Slots are in remainder order: r % 3 = 0 picks r0.
constexpr Recipe by3(TemplateId r0, TemplateId r1, TemplateId r2, Adjust a = Adjust::kNone) {
  return {Pick::kRoll3, {r0, r1, r2}, a};
}

// Shared by levels 20, 24, 33 and 41.
constexpr Recipe kMixedHands = pick3(kBasic, kAllSimples, kHonourFlush);
constexpr int kLevelCount = 54;  // levels 0..53; every other level plays Closed pons

// Indexed by level. Weights come from repeated options: level 44 gives kBasic and kAllSimples two
// chances in six each, and kFullFlush and kHonourFlush one each.
constexpr std::array<Recipe, kLevelCount> kLevels = {
    /* 0 */ one(kClosedPons),
    /* 1 */ one(kBasic),
    /* 2 */ one(kTriplets),
    /* 3 */ one(kTripleRun),
    /* 4 */ one(kBasic),
    /* 5 */ by3(kCircleHonourFlush, kBasic, kBasic),
    /* 6 */ one(kSevenPairs),
    /* 7 */ one(kAllPons),
    /* 8 */ one(kAllRuns),
    /* 9 */ one(kSimpleRuns),
    /* 10 */ one(kBambooOutside),
    /* 11 */ one(kClosedSimpleRuns),
    /* 12 */ half(kAllPons, kMostlyPonsWithRun),
    /* 13 */ one(kHonourFlush),
    /* 14 */ one(kTerminalRuns),
    /* 15 */ by3(kAllSimples, kBasic, kTwinRun, Adjust::kCallsOff),
    /* 16 */ one(kStraight),
    /* 17 */ half(kTwinRun, kOpenRunTrio),
    /* 18 */ by3(kFullFlush, kOutsideRuns, kOutsideRuns),
    /* 19 */ one(kTwoSuits),
    /* 20 */ kMixedHands,
    /* 21 */ one(kDragonStart),
    /* 22 */ one(kOpenRunTrio),
    /* 23 */ half(kCharacterPureFlush, kCharacterHonourFlush),
    /* 24 */ kMixedHands,
    /* 25 */ half(kBasic, kAllSimples),
    /* 26 */ half(kAllSimples, kHonourFlush, Adjust::kCallsOnRandomRiichi),
    /* 27 */ one(kThirteenOrphans),
    /* 28 */ half(kAllSimples, kHonourFlush, Adjust::kCallsOnRandomRiichi),
    /* 29 */ one(kSymmetric),
    /* 30 */ one(kHonourPons),
    /* 31 */ one(kHonourFlush, Adjust::kCallsOnRiichiOff),
    /* 32 */ half(kBasic, kAllSimples),
    /* 33 */ kMixedHands,
    /* 34 */ pick3(kFullFlush, kAllSimples, kHonourFlush, Adjust::kBothOff),
    /* 35 */ pick3(kBasic, kAllSimples, kHonourFlush, Adjust::kBothOff),
    /* 36 */ one(kClosedPons),
    /* 37 */ one(kClosedPons),
    /* 38 */ pick3(kBasic, kAllSimples, kHonourFlush, Adjust::kCallsOffRiichiOn),
    /* 39 */
    by3(kConcealedPons, kThirteenOrphansKept, kDragonsKept, Adjust::kBeforeRiichiOffCallsOn),
    /* 40 */ by3(kTwinRun, kSimpleRunsKept, kOpenRunTrio),
    /* 41 */ kMixedHands,
    /* 42 */ half(kAllPons, kSevenPairs),
    /* 43 */ one(kSimplePons),
    /* 44 */ {Pick::kRoll6, {kFullFlush, kBasic, kBasic, kAllSimples, kAllSimples, kHonourFlush}},
    /* 45 */
    {Pick::kRoll7,
     {kDragonPon, kBasic, kBasic, kAllSimples, kAllSimples, kHonourFlush, kOpenRunTrio}},
    /* 46 */
    {Pick::kRoll7, {kDragonPon, kBasic, kBasic, kAllSimples, kAllSimples, kHonourFlush, kTwinRun}},
    /* 47 */ one(kPureStraight),
    /* 48 */ half(kCirclePureFlush, kCircleHonourFlush),
    /* 49 */ one(kOpenBasic),
    /* 50 */ one(kBambooHalfFlush),
    /* 51 */ one(kDragonPons),
    /* 52 */
    {Pick::kRoll7,
     {kDragonPon, kBasic, kBasic, kAllSimples, kAllSimples, kHonourFlush, kOpenRunTrio}},
    /* 53 */ half(kAllSimples, kHonourFlush, Adjust::kCallsOnRandomRiichi),
};

// Levels that always play their own template; the others play a common one half the time.
constexpr bool keeps_own_template(int32_t level) {
  // These six levels skip the half-the-time common template, and so also skip the draw that
  // decides it.
  return level == 35 || level == 39 || level == 48 || level == 49 || level == 50 || level == 51;
}
// One is picked by roll(rng, 4); the common path never applies the level's adjustment.
constexpr std::array<TemplateId, 4> kCommonTemplates = {kTriplets, kTripleRun, kBasic, kTwinRun};

// Masks that a template's Suits does not set stay 0, which resolve hands on as kMaskAny.
struct Masks {
  int8_t s = 0, t = 0, i = 0, j = 0;
};

Masks choose_masks(const Template& t, RandomSource& rng) {
  Masks m;
  switch (t.suits) {
    case Suits::kNone:
      break;
    case Suits::kRandom:
      // roll gives 0..2, so s is 2..4: characters, circles or bamboo.
      m.s = static_cast<int8_t>(roll(rng, 3) + kMaskCharacters);
      break;
    case Suits::kRandomOrHonour:
    case Suits::kFixedOrHonour:
      m.s = t.suits == Suits::kFixedOrHonour ? t.suit
                                             : static_cast<int8_t>(roll(rng, 3) + kMaskCharacters);
      // A second draw makes t the suit when it gives 1, one time in three, and the honours
      // otherwise.
      m.t = roll(rng, 3) == 1 ? m.s : static_cast<int8_t>(kMaskHonours);
      break;
    case Suits::kFixed:
      m.s = t.suit;
      break;
    case Suits::kTwoDifferent: {
      const int i = roll(rng, 3);
      m.i = static_cast<int8_t>(i + kMaskCharacters);
      // Adding 1 or 2 before the mod keeps j off i. For example, i = 2 gives (3 or 4) % 3 = 0 or
      // 1, so j is characters or circles when i is bamboo.
      m.j = static_cast<int8_t>((i + 1 + roll(rng, 2)) % 3 + kMaskCharacters);
      break;
    }
  }
  return m;
}

// Placeholders become the drawn masks; any other argument, whether a KindMask or a fixed kind,
// passes through unchanged.
int resolve(int8_t arg, const Masks& m) {
  switch (arg) {
    case kMaskS:
      return m.s;
    case kMaskT:
      return m.t;
    case kMaskI:
      return m.i;
    case kMaskJ:
      return m.j;
    default:
      return arg;
  }
}

void apply_flags(Planner& p, const Template& t) {
  switch (t.flags) {
    case Flags::kSet:
      p.draft.riichi = t.riichi;
      p.draft.calls_allowed = t.calls;
      break;
    case Flags::kKeep:
      break;
    case Flags::kCallsOffMaybe:
      // Calls are cleared first, so they end up on only if maybe_calls turns them on.
      p.draft.calls_allowed = 0;
      maybe_calls(p);
      break;
    case Flags::kMaybeCalls:
      maybe_calls(p);
      break;
    case Flags::kSimplesCalls:
      p.draft.riichi = 0;
      // Calls are only switched on here; two times in three, calls_allowed keeps the value it had
      // before the template.
      if (roll(p.rng, 3) == 0) p.draft.calls_allowed = 1;
      break;
  }
}

// Random draws happen in this order: apply_flags, then choose_masks, then each block in step
// order. Because a seed replays a game, reordering steps or draws changes every later plan for the
// same seed.
void apply_template(Planner& p, TemplateId id) {
  const Template& t = kTemplates[id];
  apply_flags(p, t);
  const Masks masks = choose_masks(t, p.rng);
  for (int s = 0; s < t.step_count; ++s) {
    const Step& step = t.steps[s];
    for (int n = 0; n < step.times; ++n) plan_block(p, step.block, resolve(step.arg, masks));
  }
}

// Every pick except kOne consumes one draw.
TemplateId choose(const Recipe& r, RandomSource& rng) {
  switch (r.pick) {
    case Pick::kOne:
      return r.options[0];
    case Pick::kHalf:
      return half_the_time(rng) ? r.options[0] : r.options[1];
    case Pick::kRoll3:
      return r.options[roll(rng, 3)];
    case Pick::kRoll6:
      return r.options[roll(rng, 6)];
    case Pick::kRoll7:
      return r.options[roll(rng, 7)];
  }
  // Reached only for a Pick value outside the enum.
  return r.options[0];
}

// Runs after the template, so these values override whatever apply_flags set.
// kBeforeRiichiOffCallsOn does its work in plan_for_level, before the template, instead.
void adjust_after(Planner& p, Adjust a) {
  switch (a) {
    case Adjust::kCallsOff:
      p.draft.calls_allowed = 0;
      break;
    case Adjust::kCallsOnRandomRiichi:
      p.draft.calls_allowed = 1;
      // Riichi comes from the low bit of a fresh draw, so odd numbers give riichi.
      p.draft.riichi = p.rng.next() & 1;
      break;
    case Adjust::kCallsOnRiichiOff:
      p.draft.calls_allowed = 1;
      p.draft.riichi = 0;
      break;
    case Adjust::kBothOff:
      p.draft.calls_allowed = 0;
      p.draft.riichi = 0;
      break;
    case Adjust::kCallsOffRiichiOn:
      p.draft.calls_allowed = 0;
      p.draft.riichi = 1;
      break;
    case Adjust::kNone:
    case Adjust::kBeforeRiichiOffCallsOn:
      break;
  }
}

}  // namespace

// Half the time (roll(rng, 4) gives 0 or 1), a level that does not keep its own template plays a
// common template. Otherwise it plays its own recipe with that recipe's adjustment around it.
void plan_for_level(PlanDraft& draft, int32_t level, int32_t players, RandomSource& rng) {
  Planner p{draft, rng, players};
  // && short-circuits, so levels that keep their own template draw no number here.
  if (!keeps_own_template(level) && roll(rng, 4) < 2) {
    apply_template(p, kCommonTemplates[roll(rng, 4)]);
    return;
  }
  // A level outside 0..53 plays level 0's recipe.
  const Recipe& r = level >= 0 && level < kLevelCount ? kLevels[level] : kLevels[0];
  // These are set before the template, so level 39's Kept templates, whose flags are kKeep, start
  // from riichi 0 and calls 1; kConcealedPons, with kSet, overwrites both with 0.
  if (r.adjust == Adjust::kBeforeRiichiOffCallsOn) {
    draft.riichi = 0;
    draft.calls_allowed = 1;
  }
  apply_template(p, choose(r, rng));
  adjust_after(p, r.adjust);
}

}  // namespace vostel
