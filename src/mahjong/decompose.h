// The readings of a winning hand: which pair and which sets the engine sees in it. Each reading
// later gets its own fu and yaku, and the best one becomes the result.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/tile.h"

namespace vostel {

inline constexpr int kMaxSets = 4;
// Three standard readings, then one of seven pairs or thirteen orphans.
inline constexpr int kMaxStandardReadings = 3;
inline constexpr int kMaxReadings = kMaxStandardReadings + 1;

enum ReadingType : int32_t {
  kStandardReading = 0,
  kSevenPairsReading = 1,
  kThirteenOrphansReading = 2,
};

inline constexpr int32_t kTripletSet = 0;  // a kan too
inline constexpr int32_t kSequenceSet = 1;

// Open marks: 0 a concealed set from the hand, 1, 2, 3 ... the number of the called group,
// -2 a closed kan, 99 a concealed triplet that a discard completed.
inline constexpr int32_t kConcealedMark = 0;
inline constexpr int32_t kClosedKanMark = -2;
inline constexpr int32_t kDiscardTripletMark = 99;

struct HandDecomposition {
  int32_t type = kStandardReading;
  int32_t pair_kind = 0;
  int32_t pair_fu = 0;
  int32_t set_count = 0;  // sets in use; a standard reading of a full hand has four
  std::array<int32_t, kMaxSets> set_kind{};  // first kind of each set
  std::array<int32_t, kMaxSets> set_type{};
  std::array<int32_t, kMaxSets> open_mark{};
  std::array<int32_t, kMaxSets> set_fu{};
  int32_t total_fu = 0;  // -1 when the reading has no yaku
  int32_t total_han = 0;
};

struct Readings {
  std::array<HandDecomposition, kMaxReadings> items{};
  int count = 0;
};

// The readings of a complete hand, in the engine's order: standard readings for the first three
// pair candidates whose greedy walk succeeds, then thirteen orphans (only without a standard
// reading), then seven pairs (while fewer than three readings were found).
Readings hand_decompose(const HandSlots& hand, const HandSlots& flags);
// The same for a hand whose tiles in hand are already counted (hand_count).
Readings hand_decompose(const HandSlots& hand, const HandSlots& flags, const TileCounts& counts);

inline bool has_set(const HandDecomposition& d, int32_t type, int kind) {
  for (int i = 0; i < d.set_count && i < kMaxSets; ++i) {
    if (d.set_type[i] == type && d.set_kind[i] == kind) return true;
  }
  return false;
}
inline bool has_triplet(const HandDecomposition& d, int kind) {
  return has_set(d, kTripletSet, kind);
}
inline bool has_sequence(const HandDecomposition& d, int kind) {
  return has_set(d, kSequenceSet, kind);
}
inline int count_sets(const HandDecomposition& d, int32_t type) {
  int n = 0;
  for (int i = 0; i < d.set_count && i < kMaxSets; ++i) n += d.set_type[i] == type ? 1 : 0;
  return n;
}
// Four sets, all of the type.
inline bool four_sets_of(const HandDecomposition& d, int32_t type) {
  return d.set_count == kMaxSets && count_sets(d, type) == kMaxSets;
}

// The kinds of a reading's triplets and runs as bits (bit k for kind k), for the yaku that look
// for sets of several kinds at once.
struct SetMasks {
  uint64_t triplets = 0;
  uint64_t runs = 0;
};
inline SetMasks set_masks(const HandDecomposition& d) {
  SetMasks m;
  for (int i = 0; i < d.set_count && i < kMaxSets; ++i) {
    if (d.set_kind[i] < 0 || d.set_kind[i] >= kKindCount) continue;
    (d.set_type[i] == kTripletSet ? m.triplets : m.runs) |= uint64_t{1} << d.set_kind[i];
  }
  return m;
}

// No set was called: closed kans and triplets completed by a discard keep a hand concealed.
bool reading_is_concealed(const HandDecomposition& d);

}  // namespace vostel
