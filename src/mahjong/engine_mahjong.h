// The mahjong engine inside the engine: its tables, and their exchange with the scripts' named
// variables. Every mahjong built-in copies the variables into the tables, works on the tables
// and copies them back, so scripts and engine share one game state.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/evaluation.h"
#include "mahjong/game.h"
#include "mahjong/random_source.h"

namespace vostel {

struct Engine;

struct Mahjong {
  MahjongGame game;
  // Each variable's position in its table, learned at the first exchange so that later ones
  // find it with one comparison.
  std::array<int16_t, 96> slots{};
};

// The engine's one generator, so that a seed replays a whole game.
class EngineRandom final : public RandomSource {
 public:
  explicit EngineRandom(Engine& engine) : engine_(engine) {}
  int32_t next() override;

 private:
  Engine& engine_;
};

// Copies every exchanged variable into the tables; a variable that does not exist is shown in
// an error box and skipped (the table keeps its value).
void mahjong_import(Engine& engine);
// Copies the tables back into the variables (the rule options are only read).
void mahjong_export(Engine& engine);
// Writes the result variables.
void mahjong_export_result(Engine& engine, ExportedResult& result);

}  // namespace vostel
