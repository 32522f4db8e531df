// The mahjong engine draws every random number from the engine's one generator, so that a seed
// replays a whole game. The logic knows nothing of the engine around it: the numbers come through
// this door, which the script interface fills from the engine's generator.
#pragma once

#include <cstdint>

namespace vostel {

inline constexpr int32_t kRandomRange = 32768;  // the generator gives 0..32767

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // The next number, 0..32767.
  virtual int32_t next() = 0;
};

// r % n for a fresh r; n must be positive. The engine's rules are written against this
// remainder, so its slight bias is part of how the computers play.
inline int32_t roll(RandomSource& rng, int32_t n) { return rng.next() % n; }

// True half the time: the generator's number is even.
inline bool half_the_time(RandomSource& rng) { return rng.next() % 2 == 0; }

// An unbiased number in 0..n-1 (1 <= n <= 32768): numbers from the generator's uneven tail are
// drawn again, so every result is equally likely.
int32_t uniform_below(RandomSource& rng, int32_t n);

}  // namespace vostel
