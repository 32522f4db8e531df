// Whole mahjong hands of computer players, as a game plays them: the demo's mahjong table
// (assembled from its source) deals, lets three computers and the automatic seat play to a win
// or the exhaustive draw and pays out, every step a mahjong built-in with its exchange of the
// script variables. Beside it the computers' planning alone. Figures read as ratios to the
// memory-copy yardstick and to one hand evaluation (mahjong_bench.cpp), both of the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "interp_workloads.h"
#include "mahjong/dealing.h"
#include "mahjong/game.h"
#include "mahjong/plan.h"

namespace {

// The table with an entry that plays one hand and returns.
std::string one_hand_table() {
  std::ifstream in(VOSTEL_DEMO_TABLE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const std::string entry = ".entry table";
  const size_t at = source.find(entry);
  if (at == std::string::npos) throw std::runtime_error("the table module has no entry");
  source.replace(at, entry.size(), ".entry one_hand");
  return source + "\none_hand:\n  push.i 1\n  stp.i @MJ_hands@GLOBAL\n  jmp table\n";
}

void BM_Mahjong_ComputerHand(benchmark::State& state) {
  vostel::bench::ScriptRun run(one_hand_table());
  for (auto _ : state) {
    run.prepare();
    run.run();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["hands"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mahjong_ComputerHand)->Unit(benchmark::kMillisecond);

class Lcg final : public vostel::RandomSource {
 public:
  int32_t next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

// A new wall and the plans of three computers of different styles, as at every deal.
void BM_Mahjong_DealAndPlan(benchmark::State& state) {
  vostel::MahjongGame game;
  game.rules.players = 4;
  game.level = {1, 20, 33};
  game.strength = {1, 2, 3};
  Lcg rng;
  for (auto _ : state) {
    vostel::maj_build_wall(game, rng);
    vostel::maj_plan_com_hands(game, rng);
    benchmark::DoNotOptimize(game.plan);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Mahjong_DealAndPlan);

}  // namespace
