/*
 * Keeps each sprite's record in `live`, keyed by handle, and the draw order as a list of the same
 * handles, top first. Creation pushes a handle into both, and unlinking takes it out of both.
 * Priority moves only reorder the list and change `group`.
 */
#include "graphics/sprite.h"

#include <algorithm>
#include <iterator>

namespace vostel {

Sprite* sprite_new(Sprites& sprites, int32_t page, int32_t src_x, int32_t src_y, int32_t w,
                   int32_t h, int32_t dest, uint32_t now) {
  // A counter outside the handle range means every handle has been given; handles are not reused,
  // so creation fails from then on.
  if (sprites.next_handle > kLastSpriteHandle || sprites.next_handle < kFirstSpriteHandle) {
    return nullptr;
  }
  auto sprite = std::make_unique<Sprite>();
  Sprite& s = *sprite;
  s.handle = sprites.next_handle++;
  s.page = page;
  s.src_x = s.base_x = src_x;
  s.src_y = s.base_y = src_y;
  s.w = w;
  s.h = h;
  s.dest = dest;
  s.cells.start = s.alfa.start = now;
  // Each sprite starts as a priority group of its own, named by its own handle.
  s.group = s.handle;
  sprites.order.push_front(s.handle);
  sprites.live.emplace(s.handle, std::move(sprite));
  return &s;
}

Sprite* sprite_find(Sprites& sprites, int32_t handle) {
  const auto it = sprites.live.find(handle);
  return it == sprites.live.end() ? nullptr : it->second.get();
}

const Sprite* sprite_find(const Sprites& sprites, int32_t handle) {
  const auto it = sprites.live.find(handle);
  return it == sprites.live.end() ? nullptr : it->second.get();
}

bool sprite_is_live(const Sprites& sprites, int32_t handle) {
  return sprites.live.count(handle) != 0;
}

bool sprite_unlink(Sprites& sprites, int32_t handle) {
  const auto it = sprites.live.find(handle);
  if (it == sprites.live.end() || it->second->permanent) return false;
  sprites.order.remove(handle);
  sprites.live.erase(it);
  return true;
}

size_t sprite_count(const Sprites& sprites) { return sprites.live.size(); }

bool sprite_priority(Sprites& sprites, int32_t handle, int32_t other, bool high, bool single) {
  Sprite* s = sprite_find(sprites, handle);
  if (!s) return false;
  const Sprite* o = nullptr;
  if (other != 0) {
    o = sprite_find(sprites, other);
    if (!o) return false;
    // Against itself there is no place to go: the order stays as it is.
    if (o == s) return true;
  }
  std::list<int32_t>& order = sprites.order;
  // The sprite leaves the list first, so neither the search nor the group walk below can meet it;
  // `other` is a different sprite, so it is still in the list.
  order.remove(handle);
  if (!o) {
    if (high) {
      order.push_front(handle);
    } else {
      order.push_back(handle);
    }
    return true;
  }
  auto at = std::find(order.begin(), order.end(), other);
  // Example with order A B C D, where B and C form one group: high against C walks up to B and
  // gives A S B C D; low against B walks down to C and gives A B C S D; with `single` the sprite
  // lands right next to the named sprite.
  if (high) {
    // Up the order while the sprite above belongs to the group, then just above it.
    while (!single && at != order.begin()) {
      const Sprite* above = sprite_find(sprites, *std::prev(at));
      if (!above || above->group != o->group) break;
      --at;
    }
    order.insert(at, handle);
  } else {
    while (!single) {
      const auto below = std::next(at);
      if (below == order.end()) break;
      const Sprite* next = sprite_find(sprites, *below);
      if (!next || next->group != o->group) break;
      at = below;
    }
    order.insert(std::next(at), handle);
  }
  s->group = o->group;
  return true;
}

void sprites_mark_permanent(Sprites& sprites) {
  for (auto& [handle, sprite] : sprites.live) sprite->permanent = true;
}

}  // namespace vostel
