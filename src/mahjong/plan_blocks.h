// The blocks a plan is made of: pairs, triplets and sequences drawn under a kind mask, and the
// fixed shapes some templates use. Every block draws at random until the set still has its tiles;
// each search is bounded and then falls back to a block that always fits, so planning ends for
// any number of players.
#pragma once

#include <cstdint>

#include "mahjong/plan.h"
#include "mahjong/random_source.h"

namespace vostel {

struct Planner {
  PlanDraft& draft;
  RandomSource& rng;
  int32_t players;
};

// Kind masks: which kinds (for a sequence, its first kind) a block may use.
enum KindMask : int8_t {
  kMaskAny = 0,
  kMaskSimple = 1,
  kMaskCharacters = 2,
  kMaskCircles = 3,
  kMaskBamboo = 4,
  kMaskHonours = 5,
  kMaskEdge = 6,  // pairs: terminals; triplets: dragons; sequences: 1-2-3 and 7-8-9
};

bool pair_mask_has(int kind, int mask);
bool triplet_mask_has(int kind, int mask);
bool sequence_mask_has(int first_kind, int mask);

enum class Block : uint8_t {
  kPair,
  kTriplet,
  kSequence,
  kEither,     // half the time a sequence, else a triplet
  kMostlySeq,  // a sequence, a triplet one time in three
  kDragonPon,
  kFixedTriplet,  // the mask argument is the kind
  kStraight,      // 1-9 of one suit
  kTripleRun,     // the same sequence in all three suits, tiles checked
  kTripleRunUntested,
  kTwinRun,  // the same sequence twice
  kTerminalRuns,
  kSevenPairs,
  kThirteenOrphans,
  kSymmetric,
  kDragonStartLast,  // by r % 3: a triplet, a sequence or an honour triplet
};

void plan_block(Planner& p, Block block, int arg);

// riichi := r & 1; without riichi, calls one time in three.
void maybe_calls(Planner& p);

}  // namespace vostel
