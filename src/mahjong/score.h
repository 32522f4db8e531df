// Points of a reading, and the choice of the reading that becomes the result. All points are in
// hundreds, as the engine keeps them.
#pragma once

#include <cstdint>

#include "mahjong/decompose.h"

namespace vostel {

struct Payment {
  int32_t ron = 0;
  // On a self-draw: the dealer's part after a non-dealer's win, or every player's part after the
  // dealer's.
  int32_t dealer_share = 0;
  int32_t non_dealer_share = 0;  // each non-dealer's part after a non-dealer's self-draw
};

// Points for rounded fu and total han: below 6 han from the fu (capped at mangan), from 6 han on
// by the limit unit.
Payment hand_points(int32_t fu, int32_t han, bool dealer);

// Limit unit in hundreds for 6 han and more: 60, 80, 120, 160, 320 or 480.
int32_t limit_unit(int32_t han);

// The reading that becomes the result, or -1 when none scores: readings without yaku are
// passed over; the most points win, on equal points the most han, and on a full tie the later
// reading. `payment` receives its points.
int hand_score(const Readings& readings, bool dealer, Payment& payment);

}  // namespace vostel
