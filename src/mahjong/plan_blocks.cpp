/*
 * Builds the blocks of a computer's planned hand. A block draws kinds at random and tests them
 * against compile-time tables of per-kind properties (any, suit, simple, honours, edge) and
 * against the tiles of each kind the set still has. It then appends the chosen kinds with their
 * call flags, lowering the remaining counts. Fixed shapes retry up to kShapeTries times, then fall
 * back to ordinary random blocks. plan_block dispatches on the Block value, and maybe_calls
 * decides riichi and calling.
 */
#include "mahjong/plan_blocks.h"

#include <array>

namespace vostel {
namespace {

// After this many draws a block takes any kind; after kGiveUpTries it searches in order.
constexpr int kRelaxTries = 100;
constexpr int kGiveUpTries = 1000;
// Shapes with fixed kinds (straight, triple run ...) try this often before they fall back to
// ordinary blocks.
constexpr int kShapeTries = 100;
// The run generator draws first kinds 0..27, so that bamboo 7-8-9 can come up.
constexpr int kSequenceDraws = 28;
constexpr int kNorth = 34;

// Turns a mask number 0..7 into its single bit in the uint8_t tables.
constexpr uint8_t bit(int mask) { return static_cast<uint8_t>(1u << mask); }

constexpr uint8_t suit_bits(int k) {
  return is_character_kind(k) ? bit(kMaskCharacters)
         : suit_of(k) == 1    ? bit(kMaskCircles)
         : suit_of(k) == 2    ? bit(kMaskBamboo)
                              : 0;
}

constexpr uint8_t set_bits(int k, bool triplet) {
  if (!is_valid_kind(k)) return 0;
  uint8_t b = bit(kMaskAny) | suit_bits(k);
  if (is_simple_kind(k)) b |= bit(kMaskSimple);
  if (is_honour_kind(k)) b |= bit(kMaskHonours);
  // Edge means a dragon for a triplet but a terminal for a pair, so the pair and triplet tables
  // differ only in this bit.
  if (triplet ? is_dragon_kind(k) : is_terminal_kind(k)) b |= bit(kMaskEdge);
  return b;
}

constexpr uint8_t sequence_bits(int k) {
  const int n = k % 10;
  // A run starting above 7 would leave its suit, so such first kinds get no bits and never fit.
  if (!is_suit_kind(k) || n > 7) return 0;
  uint8_t b = bit(kMaskAny) | suit_bits(k);
  // A run starting at 2..6 ends at 8 at most, so all its tiles are simples. One starting at 1 or 7
  // holds a terminal.
  if (n >= 2 && n <= 6) b |= bit(kMaskSimple);
  if (n == 1 || n == 7) b |= bit(kMaskEdge);
  return b;
}

template <typename F>
constexpr std::array<uint8_t, kKindCount> kind_table(F bits) {
  std::array<uint8_t, kKindCount> t{};
  // The three tables are filled at compile time, indexed by kind, or by first kind for runs.
  for (int k = 0; k < kKindCount; ++k) t[k] = bits(k);
  return t;
}

constexpr auto kPairMasks = kind_table([](int k) { return set_bits(k, false); });
constexpr auto kTripletMasks = kind_table([](int k) { return set_bits(k, true); });
constexpr auto kSequenceMasks = kind_table(sequence_bits);

bool has(const std::array<uint8_t, kKindCount>& table, int kind, int mask) {
  // Out-of-range kinds and masks answer false rather than reading outside the table.
  return kind >= 0 && kind < kKindCount && mask >= 0 && mask < 8 && (table[kind] & bit(mask));
}

// With three players the character masks mean any kind.
int effective_mask(const Planner& p, int mask) {
  return p.players == 3 && mask == kMaskCharacters ? kMaskAny : mask;
}

int32_t& left(Planner& p, int kind) { return p.draft.remaining[kind]; }

void append(Planner& p, int kind, int32_t flag) {
  // A full draft ignores further tiles, so a block may end part-written.
  if (p.draft.filled >= kHandSlots) return;
  p.draft.kinds[p.draft.filled] = kind;
  p.draft.calls[p.draft.filled] = flag;
  ++p.draft.filled;
  // Each slot used takes one tile of its kind from what the set has left.
  --left(p, kind);
}

void append_pair(Planner& p, int k) {
  append(p, k, kInHand);
  append(p, k, kInHand);
}

void append_triplet(Planner& p, int k) {
  for (int i = 0; i < kGroupSlots; ++i) append(p, k, kPon);
}

void append_sequence(Planner& p, int k) {
  // The slots get kChi, kChi+1 and kChi+2, marking each tile's place in the chi.
  for (int i = 0; i < kGroupSlots; ++i) append(p, k + i, kChi + i);
}

// Room for a pair or triplet of the kind; with three players North is never used for one.
bool set_fits(Planner& p, int k) {
  // A pair also needs three tiles left, the same test as for a triplet.
  return k >= 0 && k < kKindCount && left(p, k) >= 3 && !(p.players == 3 && k == kNorth);
}

bool sequence_fits(Planner& p, int k, int32_t need = 1) {
  // The bound keeps k+2 inside the count array. need is 2 when the same run is planned twice.
  if (k < 0 || k + 2 >= kKindCount) return false;
  return left(p, k) >= need && left(p, k + 1) >= need && left(p, k + 2) >= need;
}

// Draws r % `draws` until `fits(kind, mask)`; from the hundredth draw on under mask 0, and after
// kGiveUpTries the first kind that fits in order. -1 when none does.
template <typename Fits>
int draw_kind(Planner& p, int draws, int mask, Fits fits) {
  for (int tries = 0; tries < kGiveUpTries; ++tries) {
    const int k = roll(p.rng, draws);
    if (fits(k, tries < kRelaxTries ? mask : kMaskAny)) return k;
  }
  for (int k = 0; k < draws; ++k) {
    if (fits(k, kMaskAny)) return k;
  }
  return -1;
}

void pair(Planner& p, int mask) {
  const int m = effective_mask(p, mask);
  const int k = draw_kind(p, kKindCount, m, [&p](int kind, int mm) {
    return has(kPairMasks, kind, mm) && set_fits(p, kind);
  });
  // When no kind fits, nothing is appended and the draft stays shorter.
  if (k >= 0) append_pair(p, k);
}

void triplet(Planner& p, int mask) {
  const int m = effective_mask(p, mask);
  const int k = draw_kind(p, kKindCount, m, [&p](int kind, int mm) {
    return has(kTripletMasks, kind, mm) && set_fits(p, kind);
  });
  if (k >= 0) append_triplet(p, k);
}

void sequence(Planner& p, int mask) {
  const int m = effective_mask(p, mask);
  const int k = draw_kind(p, kSequenceDraws, m, [&p](int kind, int mm) {
    return has(kSequenceMasks, kind, mm) && sequence_fits(p, kind);
  });
  if (k >= 0) append_sequence(p, k);
}

// Draws `pick()` until `fits` holds, at most kShapeTries times; -1 when it never did.
template <typename Pick, typename Fits>
int draw_shape(Pick pick, Fits fits) {
  for (int tries = 0; tries < kShapeTries; ++tries) {
    const int v = pick();
    if (fits(v)) return v;
  }
  return -1;
}

void dragon_pon(Planner& p) {
  // Draws kinds 35 to 37. If none has three tiles left within kShapeTries draws, an ordinary
  // triplet under any mask replaces it.
  const int k = draw_shape([&p] { return 35 + roll(p.rng, 3); },
                           [&p](int kind) { return set_fits(p, kind); });
  k >= 0 ? append_triplet(p, k) : triplet(p, kMaskAny);
}

void fixed_triplet(Planner& p, int k) {
  set_fits(p, k) ? append_triplet(p, k) : triplet(p, kMaskAny);
}

void straight(Planner& p) {
  // The first kind is 1, 11 or 21. That suit needs one tile of each of its nine kinds, and the
  // runs start at s, s+3 and s+6.
  const int s = draw_shape([&p] { return roll(p.rng, 3) * 10 + 1; },
                           [&p](int first) {
                             for (int k = first; k < first + 9; ++k) {
                               if (left(p, k) < 1) return false;
                             }
                             return true;
                           });
  // On failure each of the three runs is drawn on its own, so the straight is not kept.
  for (int i = 0; i < 3; ++i) s >= 0 ? append_sequence(p, s + 3 * i) : sequence(p, kMaskAny);
}

void triple_run(Planner& p) {
  // base 0..6 gives the same run in three suits; for example, base 2 tests first kinds 3, 13 and
  // 23.
  const int b = draw_shape([&p] { return roll(p.rng, 7); },
                           [&p](int base) {
                             return sequence_fits(p, base + 1) && sequence_fits(p, base + 11) &&
                                    sequence_fits(p, base + 21);
                           });
  for (int i = 0; i < 3; ++i) b >= 0 ? append_sequence(p, b + 1 + 10 * i) : sequence(p, kMaskAny);
}

void triple_run_untested(Planner& p) {
  // Appends runs at a+1, a+11 and a+21 with no test against the remaining counts.
  const int a = roll(p.rng, 7);
  for (int i = 0; i < 3; ++i) append_sequence(p, a + 1 + 10 * i);
}

void twin_run(Planner& p) {
  // The same run goes in twice, so each of its three kinds needs two tiles left.
  const int c = draw_shape(
      [&p] {
        const int suit = roll(p.rng, 3) * 10;
        return suit + roll(p.rng, 7) + 1;
      },
      [&p](int first) { return sequence_fits(p, first, 2); });
  for (int i = 0; i < 2; ++i) c >= 0 ? append_sequence(p, c) : sequence(p, kMaskAny);
}

void terminal_runs(Planner& p) {
  std::array<int, 3> runs{};
  bool found = false;
  for (int tries = 0; tries < kShapeTries && !found; ++tries) {
    const int f = half_the_time(p.rng) ? 1 : 7;
    // The shift moves the middle run one step inward. For example, f 7 with the shift gives runs
    // at 7, 16 and 27.
    const int shift = half_the_time(p.rng) ? 0 : (f == 1 ? 1 : -1);
    runs = half_the_time(p.rng) ? std::array<int, 3>{f, f + 10, f + 20}
                                : std::array<int, 3>{f, f + 10 + shift, f + 20};
    found = sequence_fits(p, runs[0]) && sequence_fits(p, runs[1]) && sequence_fits(p, runs[2]);
  }
  // If no try fitted, three runs under the edge mask replace them, not runs under any mask.
  for (const int k : runs) found ? append_sequence(p, k) : sequence(p, kMaskEdge);
}

void seven_pairs(Planner& p) {
  for (int pairs = 0; pairs < 7; ++pairs) {
    const int k = draw_shape(
        [&p] {
          // Three draws in four pick from kinds 31..37; the rest pick a number 1..9 of a random
          // suit.
          if (roll(p.rng, 4) != 0) return 31 + roll(p.rng, 7);
          const int suit = roll(p.rng, 3) * 10;
          return suit + roll(p.rng, 9) + 1;
        },
        [&p](int kind) { return set_fits(p, kind); });
    k >= 0 ? append_pair(p, k) : pair(p, kMaskAny);
  }
}

constexpr std::array<int, 13> kOrphans = {1, 9, 11, 19, 21, 29, 31, 32, 33, 34, 35, 36, 37};

void thirteen_orphans(Planner& p) {
  // One tile of each of the thirteen kinds, then a second copy of a random one as the fourteenth
  // slot.
  for (const int k : kOrphans) append(p, k, kInHand);
  append(p, kOrphans[roll(p.rng, 13)], kInHand);
}

// Kinds that look the same upside down.
constexpr std::array<int, 19> kSymmetricSets = {11, 12, 13, 14, 16, 17, 18, 21, 22, 23,
                                                24, 26, 28, 31, 32, 33, 34, 35, 36};
constexpr std::array<int, 11> kSymmetricRuns = {11, 12, 13, 14, 16, 21, 22, 23, 24, 25, 26};

template <size_t N>
int draw_from(Planner& p, const std::array<int, N>& kinds) {
  return kinds[roll(p.rng, static_cast<int32_t>(N))];
}

int symmetric_set_kind(Planner& p) {
  return draw_shape([&p] { return draw_from(p, kSymmetricSets); },
                    [&p](int kind) { return set_fits(p, kind); });
}

void symmetric(Planner& p) {
  // Draws a pair, two triplets and two runs from the symmetric tables. Each one that fails falls
  // back to a random block under any mask.
  const int pk = symmetric_set_kind(p);
  pk >= 0 ? append_pair(p, pk) : pair(p, kMaskAny);
  for (int i = 0; i < 2; ++i) {
    const int tk = symmetric_set_kind(p);
    tk >= 0 ? append_triplet(p, tk) : triplet(p, kMaskAny);
  }
  for (int i = 0; i < 2; ++i) {
    const int sk = draw_shape([&p] { return draw_from(p, kSymmetricRuns); },
                              [&p](int kind) { return sequence_fits(p, kind); });
    sk >= 0 ? append_sequence(p, sk) : sequence(p, kMaskAny);
  }
}

}  // namespace

bool pair_mask_has(int kind, int mask) { return has(kPairMasks, kind, mask); }
bool triplet_mask_has(int kind, int mask) { return has(kTripletMasks, kind, mask); }
bool sequence_mask_has(int first_kind, int mask) { return has(kSequenceMasks, first_kind, mask); }

void maybe_calls(Planner& p) {
  // Riichi is a coin flip. Only a plan without riichi may allow calls, one time in three, so no
  // plan has both.
  p.draft.riichi = p.rng.next() & 1;
  if (p.draft.riichi == 0 && roll(p.rng, 3) == 0) p.draft.calls_allowed = 1;
}

void plan_block(Planner& p, Block block, int arg) {
  switch (block) {
    case Block::kPair:
      return pair(p, arg);
    case Block::kTriplet:
      return triplet(p, arg);
    case Block::kSequence:
      return sequence(p, arg);
    case Block::kEither:
      // kEither is an even choice between run and triplet; kMostlySeq gives a triplet one time in
      // three.
      return half_the_time(p.rng) ? sequence(p, arg) : triplet(p, arg);
    case Block::kMostlySeq:
      return roll(p.rng, 3) == 0 ? triplet(p, arg) : sequence(p, arg);
    case Block::kDragonPon:
      return dragon_pon(p);
    case Block::kFixedTriplet:
      // Here arg is a kind, not a mask.
      return fixed_triplet(p, arg);
    case Block::kStraight:
      return straight(p);
    case Block::kTripleRun:
      return triple_run(p);
    case Block::kTripleRunUntested:
      return triple_run_untested(p);
    case Block::kTwinRun:
      return twin_run(p);
    case Block::kTerminalRuns:
      return terminal_runs(p);
    case Block::kSevenPairs:
      return seven_pairs(p);
    case Block::kThirteenOrphans:
      return thirteen_orphans(p);
    case Block::kSymmetric:
      return symmetric(p);
    case Block::kDragonStartLast: {
      const int r = roll(p.rng, 3);
      // r 0 gives a triplet of any kind, r 1 a run, and r 2 an honours triplet.
      return r == 1 ? sequence(p, kMaskAny) : triplet(p, r == 0 ? kMaskAny : kMaskHonours);
    }
  }
}

}  // namespace vostel
