#include "mahjong/table_rules.h"

#include "mahjong/evaluation.h"

namespace vostel {
namespace {

// The wind for a seat number; seats and rotations may be any number, the wind is never negative.
int32_t wrap(int64_t seat, int32_t winds) {
  const int64_t w = seat % winds;
  return static_cast<int32_t>(w < 0 ? w + winds : w);
}

struct Payments {
  int32_t receive = 0;
  int32_t pay = 0;
};

// What each waiting player receives and each other player pays, with w of n players waiting.
Payments draw_payments(int32_t n, int32_t w) {
  if (n == 2) return w == 1 ? Payments{15, 15} : Payments{};
  if (n == 3) {
    if (w == 1) return {30, 15};
    return w == 2 ? Payments{15, 30} : Payments{};
  }
  switch (w) {
    case 1:
      return {30, 10};
    case 2:
      return {15, 15};
    case 3:
      return {10, 30};
    default:
      return {};
  }
}

}  // namespace

void maj_set_winds(MahjongGame& g) {
  const int64_t t = g.first_dealer;
  const int64_t m = g.rotations;
  switch (player_count(g)) {
    case 2: {
      const int64_t s = t != 0 ? 2 : 0;
      g.com_wind[0] = wrap(0 - s - 2 * m, 4);
      g.my_wind = wrap(2 - s - 2 * m, 4);
      break;
    }
    case 3: {
      const int64_t first = t == kHuman ? 2 : t;
      for (int32_t c = 0; c < 2; ++c) g.com_wind[c] = wrap(c - first - m, 3);
      g.my_wind = wrap(2 - first - m, 3);
      break;
    }
    default:
      for (int32_t c = 0; c < kComputers; ++c) g.com_wind[c] = wrap(c - t - m, 4);
      g.my_wind = wrap(kHuman - t - m, 4);
      break;
  }
}

bool waiting_at_draw(MahjongGame& g, int32_t p) {
  if (p == kHuman) return maj_waits(g, kHuman) != 0;
  return g.waiting[p] != 0;
}

int32_t maj_draw_settlement(MahjongGame& g) {
  const int32_t n = player_count(g);
  std::array<int32_t, 4> seats{};  // the player numbers at the table
  std::array<bool, 4> waits{};
  int32_t w = 0;
  for (int32_t i = 0; i < n; ++i) {
    seats[i] = i + 1 < n ? i : kHuman;
    waits[i] = waiting_at_draw(g, seats[i]);
    if (waits[i]) ++w;
  }
  const Payments pay = draw_payments(n, w);
  int32_t dealer_waiting = 0;
  for (int32_t i = 0; i < n; ++i) {
    Player pl = player(g, seats[i]);
    if (waits[i]) {
      if (!g.survival) pl.score = wrapping_add(pl.score, pay.receive);
      if (pl.wind == 0) dealer_waiting = 1;
    } else {
      pl.score = wrapping_add(pl.score, -pay.pay);
    }
  }
  return dealer_waiting;
}

}  // namespace vostel
