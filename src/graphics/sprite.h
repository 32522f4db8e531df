// Sprites: a rectangle of one page shown at a position on another, in one draw order. Scripts
// hold sprites as handles from a range of their own (never as addresses, never given twice in a
// run); the order runs from the top (drawn last) to the bottom (drawn first), and a new sprite
// goes on top.
//
// This file holds the records and their order; the time-driven parts (movement, the key
// animations, turning) are in sprite_anim.h.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace vostel {

// Sprite handles count up from here, above every page handle.
inline constexpr int32_t kFirstSpriteHandle = 0x40000000;
inline constexpr int32_t kLastSpriteHandle = 0x7FFFFFFF;

// Where a new sprite sits until it is moved: off every page.
inline constexpr int32_t kOffPage = 100000;

// Key tables: cells hold 64 keys (an odd last cell among them); the other animations 31 and the end
// key that defining adds.
inline constexpr int32_t kMaxCellKeys = 64;
inline constexpr int32_t kValueKeys = 32;

// One key animation: keys of (value, duration), a duration of -1 ending it on that value.
template <typename Value>
struct KeyAnimation {
  struct Key {
    Value value{};
    int32_t time = 0;
  };
  int32_t state = 0;  // 0 stopped, 1 running, 2 running after wrapping round at least once
  uint32_t start = 0;
  int32_t step = 0;    // duration of the current key
  int32_t index = -1;  // -1 before the first key
  Value prev{};        // the value at the start of the current key
  bool catch_up = false;
  std::vector<Key> keys;  // at most the table's size
};

struct Sprite {
  int32_t handle = 0;
  int32_t page = 0;  // the source page
  int32_t src_x = 0;
  int32_t src_y = 0;
  int32_t w = 0;
  int32_t h = 0;
  int32_t dest = 0;  // the page it is drawn on
  int32_t x = kOffPage;
  int32_t y = kOffPage;
  bool owns_page = false;
  int32_t base_x = 0;
  int32_t base_y = 0;
  int32_t level = 0;  // 0 opaque .. 255 not drawn
  int32_t group = 0;  // the handle naming its priority group
  int32_t hide = 0;   // drawn only while 0
  bool marked = false;

  int32_t move_state = 0;  // 0 none, 1 moving, 2 arrived
  uint32_t move_start = 0;
  int32_t move_time = 0;
  int32_t move_from_x = 0;
  int32_t move_from_y = 0;
  int32_t move_dx = 0;
  int32_t move_dy = 0;

  KeyAnimation<int32_t> cells;
  KeyAnimation<int32_t> alfa;

  bool transformed = false;
  int32_t xpage = 0;    // the rotated and scaled picture, owned by the sprite
  uint32_t xvalid = 0;  // frame time of its rendering; 0: render again
  int32_t xw = 0;
  int32_t xh = 0;
  int32_t xx = 0;
  int32_t xy = 0;

  int32_t rot_state = 0;  // 0 none, 1 turning once, 2 turning without end
  float angle = 0.0f;
  float rot_from = 0.0f;
  float rot_to = 0.0f;
  uint32_t rot_start = 0;
  int32_t rot_time = 0;

  float xscale = 1.0f;
  float yscale = 1.0f;
  KeyAnimation<float> xs;
  KeyAnimation<float> ys;

  bool permanent = false;
};

struct Sprites {
  std::map<int32_t, std::unique_ptr<Sprite>> live;
  std::list<int32_t> order;  // top first
  int32_t next_handle = kFirstSpriteHandle;
};

// A new sprite on top of the order; 0 when every handle was given. The caller gives the
// destination a grid.
Sprite* sprite_new(Sprites& sprites, int32_t page, int32_t src_x, int32_t src_y, int32_t w,
                   int32_t h, int32_t dest, uint32_t now);
Sprite* sprite_find(Sprites& sprites, int32_t handle);
const Sprite* sprite_find(const Sprites& sprites, int32_t handle);
bool sprite_is_live(const Sprites& sprites, int32_t handle);
// Unlinks and frees the record unless it is permanent; false when it stays.
bool sprite_unlink(Sprites& sprites, int32_t handle);
size_t sprite_count(const Sprites& sprites);

// The four priority moves. With `other` 0 the sprite goes to the bottom (low) or the top (high);
// otherwise just below / above the lowest / highest sprite of other's group (`single`: other
// itself), and it joins that group. A sprite moved against itself stays where it is; false when
// either handle is not live.
bool sprite_priority(Sprites& sprites, int32_t handle, int32_t other, bool high, bool single);

// Sets `permanent` on every sprite.
void sprites_mark_permanent(Sprites& sprites);

}  // namespace vostel
