/*
 * Applies what time does to a sprite each frame, and the requests that start those changes.
 * Movement is linear from `move_from` by `move_d` over `move_time`. The cell, transparency and
 * scale tables share key_start, which rewinds to before the first key, and key_step, which walks
 * the keys by elapsed time and answers the time into the current key; values are blended from
 * `prev` toward that key's value. Plain sprites report changed rectangles through the sink, while
 * transformed ones mostly clear `xvalid` so their picture is rendered again. `marked` keeps cell
 * changes and plain-sprite transparency changes to one report of the source area.
 */
#include "graphics/sprite_anim.h"

#include <algorithm>
#include <cstdlib>

namespace vostel {
namespace {

// No more keys than this are stepped over in one frame, so that keys of duration 0 cannot hold
// the frame.
constexpr int kStepsPerFrame = 100;

// Frame times wrap with the clock; a difference is taken as a signed one.
int64_t elapsed(uint32_t now, uint32_t start) {
  // The unsigned difference is read as a 32-bit signed one, then made positive: start 0xFFFFFFFB
  // and now 5 give 10 across the wrap, and a start 5 ahead of now gives 5.
  return std::llabs(static_cast<int64_t>(static_cast<int32_t>(now - start)));
}

int32_t clamp_level(int64_t level) {
  return static_cast<int32_t>(std::clamp<int64_t>(level, 0, 255));
}

// The stepping rule all key animations share. Answers the time into the current key (a), or -1
// when the animation was not running.
template <typename Value>
int64_t key_step(KeyAnimation<Value>& anim, uint32_t now) {
  if (anim.state == 0) return -1;
  const auto count = static_cast<int32_t>(anim.keys.size());
  if (count == 0) {
    anim.state = 0;
    return -1;
  }
  int64_t a = elapsed(now, anim.start);
  // Example with keys (10,100), (20,50), (30,-1) just started (index -1, step 0) and 120 ms
  // elapsed: the first pass enters key 0 and keeps all 120 ms; the second leaves key 0 (prev 10),
  // subtracts its 100 ms and stops in key 1 with 20 of its 50 ms gone.
  for (int n = 0; a >= anim.step && n < kStepsPerFrame; ++n) {
    if (anim.index >= 0 && anim.index < count) anim.prev = anim.keys[anim.index].value;
    const int32_t old_step = anim.step;
    // Passing the last key wraps to the first and sets state 2, which the wait built-ins do not
    // count as busy.
    if (++anim.index >= count) {
      anim.index = 0;
      anim.state = 2;
    }
    // A key of duration -1 ends the animation with that key current and no time into it, so
    // callers still apply its value once.
    if (anim.keys[anim.index].time < 0) {
      anim.state = 0;
      a = 0;
      break;
    }
    a -= old_step;
    anim.step = anim.keys[anim.index].time;
    if (a < anim.step) break;
  }
  // Rebases start to the beginning of the current key; if the step cap stopped the walk, the
  // leftover time is walked in later frames.
  anim.start = now - static_cast<uint32_t>(a);
  return a;
}

template <typename Value>
const typename KeyAnimation<Value>::Key* current_key(const KeyAnimation<Value>& anim) {
  if (anim.index < 0 || anim.index >= static_cast<int32_t>(anim.keys.size())) return nullptr;
  return &anim.keys[anim.index];
}

template <typename Value>
void key_start(KeyAnimation<Value>& anim, Value current, uint32_t now) {
  // Index -1 with step 0 makes the next key_step enter key 0 at once, with `prev` as the value to
  // blend from.
  anim.index = -1;
  anim.step = 0;
  anim.prev = current;
  anim.state = 1;
  anim.catch_up = true;
  anim.start = now;
}

void scale_advance(KeyAnimation<float>& anim, float& scale, Sprite& s, uint32_t now) {
  const int64_t a = key_step(anim, now);
  if (a < 0) return;
  const auto* key = current_key(anim);
  if (!key) return;
  float value = key->value;
  // Keys of duration 0 or -1 jump to their value; longer ones blend, e.g. prev 1.0 and key 2.0
  // over 100 ms, at 25 ms, give (1.0*75 + 2.0*25)/100 = 1.25.
  if (key->time >= 1) {
    const int64_t d = key->time;
    const auto m = static_cast<float>(std::clamp<int64_t>(a, 0, d));
    value = (anim.prev * (static_cast<float>(d) - m) + key->value * m) / static_cast<float>(d);
  }
  if (value != scale) {
    scale = value;
    s.xvalid = 0;
  }
}

}  // namespace

void sprite_area_changed(const Sprite& s, const ChangeSink& changed) {
  if (s.transformed) {
    // A transformed sprite has nothing to report until it has a rendered page.
    if (s.xpage != 0) changed(s.xpage, {0, 0, s.xw, s.xh});
  } else {
    changed(s.page, {s.src_x, s.src_y, s.w, s.h});
  }
}

void sprite_move(Sprite& s, int32_t x, int32_t y, int32_t time, uint32_t now,
                 const ChangeSink& changed) {
  int64_t from_x = s.x;
  int64_t from_y = s.y;
  // A zero-time move is only applied at the next advance, so while it is pending, a new move
  // starts from its target rather than from x and y.
  if (s.move_state == 1 && s.move_time == 0) {
    from_x = int64_t{s.move_from_x} + s.move_dx;
    from_y = int64_t{s.move_from_y} + s.move_dy;
  }
  // The old area is reported before the fields change.
  sprite_area_changed(s, changed);
  s.move_dx = static_cast<int32_t>(int64_t{x} - from_x);
  s.move_dy = static_cast<int32_t>(int64_t{y} - from_y);
  s.move_time = time;
  s.move_from_x = static_cast<int32_t>(from_x);
  s.move_from_y = static_cast<int32_t>(from_y);
  s.move_start = now;
  s.move_state = 1;
}

void sprite_advance_move(Sprite& s, uint32_t now, const ChangeSink& changed) {
  if (s.move_state != 1) return;
  int64_t t = static_cast<int32_t>(now - s.move_start);
  // Once the time is up the state becomes arrived and t is held at move_time, so the sprite ends
  // exactly on the target.
  if (t >= s.move_time) {
    s.move_state = 2;
    t = s.move_time;
  }
  int64_t nx = int64_t{s.move_from_x} + s.move_dx;
  int64_t ny = int64_t{s.move_from_y} + s.move_dy;
  if (s.move_time != 0) {
    // Integer interpolation, e.g. from 10 by 90 over 200 ms, at 50 ms, gives 10 + 4500/200 = 32.
    nx = s.move_from_x + int64_t{s.move_dx} * t / s.move_time;
    ny = s.move_from_y + int64_t{s.move_dy} * t / s.move_time;
  }
  const auto x = static_cast<int32_t>(nx);
  const auto y = static_cast<int32_t>(ny);
  // An unchanged position reports nothing and leaves `marked` alone.
  if (x == s.x && y == s.y) return;
  if (s.transformed) {
    s.x = x;
    s.y = y;
    s.xvalid = 0;
  } else {
    // Both the rectangle it leaves and the one it enters on the destination are reported.
    changed(s.dest, {s.x, s.y, s.w, s.h});
    s.x = x;
    s.y = y;
    changed(s.dest, {s.x, s.y, s.w, s.h});
  }
  s.marked = true;
}

int32_t sprite_pos_x(const Sprite& s) {
  // With a zero move time the answer is move_from plus move_d, the target of the last move, which
  // x and y reach only at the next advance.
  return s.move_time != 0 ? s.x : static_cast<int32_t>(int64_t{s.move_from_x} + s.move_dx);
}

int32_t sprite_pos_y(const Sprite& s) {
  return s.move_time != 0 ? s.y : static_cast<int32_t>(int64_t{s.move_from_y} + s.move_dy);
}

template <typename Value>
bool key_define(KeyAnimation<Value>& anim, std::span<const Value> values,
                std::span<const int32_t> times, bool odd_last, KeyDefine kind, size_t capacity,
                Value current, uint32_t now, bool sync) {
  anim.keys.clear();
  // Value tables keep one slot for the end key added below: with capacity 32, 31 keys come from
  // the script.
  const size_t room = kind == KeyDefine::kValues ? capacity - 1 : capacity;
  int64_t period = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const bool end = odd_last && i + 1 == values.size();
    if (anim.keys.size() >= room) return false;
    const int32_t time = end ? -1 : times[i];
    // Only timed keys count toward the period that `sync` uses.
    if (!end) period += time;
    anim.keys.push_back({values[i], time});
  }
  if (kind == KeyDefine::kValues && !anim.keys.empty()) {
    // The added end key holds the last value, so a value animation stops on it instead of wrapping
    // to the first key.
    anim.keys.push_back({anim.keys.back().value, -1});
  }
  key_start(anim, current, now);
  if (sync) {
    const int64_t p = period == 0 ? 1 : std::llabs(period);
    // The start goes on the latest multiple of the period not after now: period 300 and now 1000
    // give 900, so sprites defined alike at different times share a phase. A zero period becomes
    // 1, which leaves the start at now.
    anim.start = static_cast<uint32_t>(p * (int64_t{now} / p));
  }
  return true;
}

// The template is defined here, so both value types in use are instantiated explicitly: int32 for
// cells and transparency, float for scales.
template bool key_define<int32_t>(KeyAnimation<int32_t>&, std::span<const int32_t>,
                                  std::span<const int32_t>, bool, KeyDefine, size_t, int32_t,
                                  uint32_t, bool);
template bool key_define<float>(KeyAnimation<float>&, std::span<const float>,
                                std::span<const int32_t>, bool, KeyDefine, size_t, float, uint32_t,
                                bool);

bool cell_keys_add(KeyAnimation<int32_t>& anim, std::span<const int32_t> values,
                   std::span<const int32_t> times, bool odd_last, uint32_t now) {
  const bool had_keys = !anim.keys.empty();
  for (size_t i = 0; i < values.size(); ++i) {
    // Cell keys share the 64-key limit with those already there; keys appended before the overflow
    // stay.
    if (anim.keys.size() >= static_cast<size_t>(kMaxCellKeys)) return false;
    const bool end = odd_last && i + 1 == values.size();
    anim.keys.push_back({values[i], end ? -1 : times[i]});
  }
  // Only an empty table is started, so appending to a running animation does not restart it.
  if (!had_keys && !anim.keys.empty()) key_start(anim, 0, now);
  return true;
}

void cell_keys_clear(KeyAnimation<int32_t>& anim) {
  anim.state = 0;
  anim.index = 0;
  anim.keys.clear();
}

void sprite_advance_cells(Sprite& s, int32_t page_width, uint32_t now, const ChangeSink& changed) {
  const int32_t before = s.cells.index;
  const int32_t state = s.cells.state;
  if (key_step(s.cells, now) < 0) return;
  // Only a new key or a change of state moves the source rectangle.
  if (s.cells.index == before && state == s.cells.state) return;
  const auto* key = current_key(s.cells);
  if (!key) return;
  const int32_t c = key->value;
  // Cell -2 goes back to the rectangle the sprite was created with.
  if (c == -2) {
    s.src_x = s.base_x;
    s.src_y = s.base_y;
  } else {
    // Cells lie in rows of page_width / w, at least one: with page width 640 and w 64, cell 23 is
    // column 3, row 2 (source 192, 2h), and cell -1 is column 9, row -1.
    const int32_t k = std::max(1, s.w > 0 ? page_width / s.w : 1);
    // Floor division, so that a negative cell does not land inside the page.
    const int64_t col = ((int64_t{c} % k) + k) % k;
    const int64_t row = (int64_t{c} - col) / k;
    s.src_x = static_cast<int32_t>(int64_t{s.w} * col);
    s.src_y = static_cast<int32_t>(row * s.h);
  }
  s.xvalid = 0;
  // The source area is reported at most once per frame.
  if (!s.marked) {
    s.marked = true;
    changed(s.page, {s.src_x, s.src_y, s.w, s.h});
  }
}

void sprite_advance_alfa(Sprite& s, uint32_t now, const ChangeSink& changed) {
  const int64_t a = key_step(s.alfa, now);
  if (a < 0) return;
  const auto* key = current_key(s.alfa);
  if (!key) return;
  int32_t level = clamp_level(key->value);
  if (key->time >= 1) {
    const int64_t d = key->time;
    // Blends from prev to the key: prev 0 and key 255 over 100 ms, at 40 ms, give (40*255 +
    // 60*0)/100 = 102, then clamped to 0..255.
    level = clamp_level((a * key->value + (d - a) * int64_t{s.alfa.prev}) / d);
  }
  if (level == s.level) return;
  s.level = level;
  // A turned sprite that moved in this frame is marked without having reported anything, and
  // one that became invisible is not rendered again: its picture must go from where it was.
  if (s.transformed) {
    if (s.xpage != 0) changed(s.xpage, {0, 0, s.xw, s.xh});
    return;
  }
  if (s.marked) return;
  s.marked = true;
  changed(s.page, {s.src_x, s.src_y, s.w, s.h});
}

void sprite_advance_transform(Sprite& s, uint32_t now) {
  if (!s.transformed) return;
  // State 1 stops at rot_time and holds rot_to. State 2 never stops and carries on past rot_to at
  // the same rate: 0 to 90 over 1000 ms gives 180 at 2000 ms.
  if (s.rot_state != 0) {
    int64_t t = elapsed(now, s.rot_start);
    if (s.rot_state == 1 && t >= s.rot_time) {
      s.rot_state = 0;
      t = s.rot_time;
    }
    const float angle = s.rot_time == 0 ? s.rot_to
                                        : s.rot_from + (s.rot_to - s.rot_from) /
                                                           static_cast<float>(s.rot_time) *
                                                           static_cast<float>(t);
    if (angle != s.angle) {
      s.angle = angle;
      s.xvalid = 0;
    }
  }
  scale_advance(s.xs, s.xscale, s, now);
  scale_advance(s.ys, s.yscale, s, now);
}

void sprite_alfa_set(Sprite& s, int32_t level, int32_t time, uint32_t now,
                     const ChangeSink& changed) {
  // The fade is one key to `level` over `time`, then an end key holding it, both run by
  // sprite_advance_alfa.
  s.alfa.keys = {{level, time}, {level, -1}};
  if (time != 0) {
    key_start(s.alfa, s.level, now);
    return;
  }
  // Time 0 sets the clamped level at once, stops any fade and reports the sprite's area.
  s.level = clamp_level(level);
  s.alfa.state = 0;
  sprite_area_changed(s, changed);
}

void sprite_tl_set(Sprite& s, int32_t level) {
  s.alfa.keys = {{level, -1}};
  // A running fade reaches the end key at its next step; a stopped one is left alone.
  s.alfa.index = -1;
  s.alfa.step = 0;
}

// Works like sprite_alfa_set for one scale axis, but any call makes the sprite transformed, and a
// changed value only clears xvalid.
void sprite_scale_set(Sprite& s, bool horizontal, float scale, int32_t time, uint32_t now) {
  KeyAnimation<float>& anim = horizontal ? s.xs : s.ys;
  float& value = horizontal ? s.xscale : s.yscale;
  s.transformed = true;
  anim.keys = {{scale, time}, {scale, -1}};
  if (time != 0) {
    key_start(anim, value, now);
    return;
  }
  anim.state = 0;
  if (value != scale) {
    value = scale;
    s.xvalid = 0;
  }
}

void sprite_become_transformed(Sprite& s, const ChangeSink& changed) {
  // Reports the plain area once, before the flag changes how later changes are reported.
  if (s.transformed) return;
  sprite_area_changed(s, changed);
  s.transformed = true;
}

void sprite_rotate(Sprite& s, float angle, int32_t time, bool endless, uint32_t now) {
  s.transformed = true;
  // Turns from the current angle; time 0 jumps there at once, with rotation stopped.
  s.rot_from = s.angle;
  s.rot_to = angle;
  s.rot_time = time;
  s.rot_start = now;
  s.rot_state = endless ? 2 : 1;
  if (time == 0) {
    s.rot_state = 0;
    if (s.angle != angle) {
      s.angle = angle;
      s.xvalid = 0;
    }
  }
}

}  // namespace vostel
