// The engine's generator with a seed of the test's choosing, for the mahjong logic tests: the same
// sequence the engine draws from, so a game can be replayed.
#pragma once

#include <cstdint>

#include "mahjong/random_source.h"

namespace vostel::test {

class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint32_t seed) : state_(seed) {}
  int32_t next() override {
    ++draws;
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }
  int64_t draws = 0;

 private:
  uint32_t state_;
};

}  // namespace vostel::test
