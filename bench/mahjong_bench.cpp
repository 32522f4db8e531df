// Mahjong hand evaluation on random winning hands: the shape test, the waits of the thirteen
// tiles before the win, and whole evaluations of hands with and without calls. Each benchmark
// walks a fixed pool of hands, so branch prediction cannot learn one hand by heart; figures read
// as ratios to the memory-copy yardstick of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "mahjong/hand_eval.h"
#include "mahjong/shape.h"

namespace {

using vostel::HandEval;

constexpr size_t kPoolSize = 4096;  // a power of two

int random_kind(std::mt19937& rng) {
  for (;;) {
    const int k = 1 + static_cast<int>(rng() % 37);
    if (vostel::is_valid_kind(k)) return k;
  }
}

// A pair and four sets; with `calls`, up to three of the sets are called groups.
bool make_hand(std::mt19937& rng, bool calls, HandEval& eval) {
  std::array<int, vostel::kKindCount> used{};
  std::array<int, vostel::kKindCount> copies{};
  std::vector<int> in_hand;
  eval = HandEval{};
  const int pair = random_kind(rng);
  in_hand = {pair, pair};
  used[pair] = 2;
  const int called = calls ? 1 + static_cast<int>(rng() % 3) : 0;
  int slot = 0;
  for (int s = 0; s < 4; ++s) {
    const int k = random_kind(rng);
    const bool run = vostel::is_suit_kind(k) && k % 10 <= 7 && rng() % 2 == 0;
    for (int d = 0; d < 3; ++d) {
      const int kind = run ? k + d : k;
      if (++used[kind] > 4) return false;
      if (s < called) {
        eval.hand[slot] = kind * 10 + copies[kind]++;
        eval.call_flags[slot++] = run ? vostel::kChi + d : vostel::kPon;
      } else {
        in_hand.push_back(kind);
      }
    }
  }
  const size_t win = rng() % in_hand.size();
  const int win_kind = in_hand[win];
  in_hand.erase(in_hand.begin() + static_cast<std::ptrdiff_t>(win));
  std::sort(in_hand.begin(), in_hand.end());
  for (const int kind : in_hand) eval.hand[slot++] = kind * 10 + copies[kind]++;
  eval.hand[vostel::kWinSlot] = win_kind * 10 + copies[win_kind]++;
  eval.self_draw = static_cast<int32_t>(rng() % 2);
  eval.riichi = calls ? 0 : static_cast<int32_t>(rng() % 2);
  eval.own_wind = static_cast<int32_t>(rng() % 4);
  eval.dora_indicators[0] = random_kind(rng) * 10;
  return true;
}

std::vector<HandEval> hand_pool(bool calls, bool drop_win) {
  std::mt19937 rng(calls ? 2 : 1);
  std::vector<HandEval> pool(kPoolSize);
  for (HandEval& eval : pool) {
    while (!make_hand(rng, calls, eval)) {
    }
    if (drop_win) eval.hand[vostel::kWinSlot] = vostel::kEmptySlot;
  }
  return pool;
}

void BM_Mahjong_HandIsComplete(benchmark::State& state) {
  const std::vector<HandEval> pool = hand_pool(state.range(0) != 0, false);
  size_t i = 0;
  for (auto _ : state) {
    const HandEval& eval = pool[i++ & (kPoolSize - 1)];
    benchmark::DoNotOptimize(vostel::hand_is_complete(eval.hand, eval.call_flags));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Mahjong_HandIsComplete)->ArgName("calls")->Arg(0)->Arg(1);

void BM_Mahjong_HandWaits(benchmark::State& state) {
  std::vector<HandEval> pool = hand_pool(state.range(0) != 0, true);
  size_t i = 0;
  for (auto _ : state) {
    HandEval& eval = pool[i++ & (kPoolSize - 1)];
    benchmark::DoNotOptimize(vostel::hand_waits(eval));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Mahjong_HandWaits)->ArgName("calls")->Arg(0)->Arg(1);

void BM_Mahjong_Evaluate(benchmark::State& state) {
  std::vector<HandEval> pool = hand_pool(state.range(0) != 0, false);
  const vostel::MahjongRules rules{};
  size_t i = 0;
  for (auto _ : state) {
    HandEval& eval = pool[i++ & (kPoolSize - 1)];
    benchmark::DoNotOptimize(vostel::hand_evaluate(eval, rules));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Mahjong_Evaluate)->ArgName("calls")->Arg(0)->Arg(1);

}  // namespace
