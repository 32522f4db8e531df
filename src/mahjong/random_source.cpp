#include "mahjong/random_source.h"

namespace vostel {

int32_t uniform_below(RandomSource& rng, int32_t n) {
  if (n <= 1) return 0;
  // Below `limit` every remainder occurs equally often; more than half of all numbers lie below
  // it, so a draw is taken again less than half the time. A generator stuck in the tail (only a
  // broken one) still ends the loop.
  const int32_t limit = kRandomRange - kRandomRange % n;
  int32_t r = 0;
  for (int tries = 0; tries < 64; ++tries) {
    r = rng.next();
    if (r < limit) break;
  }
  return r % n;
}

}  // namespace vostel
