// What time does to a sprite: movement, the four key animations (cells, transparency, horizontal
// and vertical scale) with their one stepping rule, and turning. Times are milliseconds of the
// frame time. Changes of the picture are told to a `ChangeSink` as (page, rectangle), which the
// engine turns into `page_changed`; nothing here draws.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "graphics/page.h"
#include "graphics/sprite.h"

namespace vostel {

using ChangeSink = std::function<void(int32_t page, const PageRect& r)>;

// The sprite's own area: the transformed page whole for a transformed sprite, else the source
// rectangle on its page (which reaches the destination through the screen's marking).
void sprite_area_changed(const Sprite& s, const ChangeSink& changed);

// ---- Movement ----
void sprite_move(Sprite& s, int32_t x, int32_t y, int32_t time, uint32_t now,
                 const ChangeSink& changed);
// The per-frame step of a movement.
void sprite_advance_move(Sprite& s, uint32_t now, const ChangeSink& changed);
// What `sprite_pos_x` / `sprite_pos_y` answer.
int32_t sprite_pos_x(const Sprite& s);
int32_t sprite_pos_y(const Sprite& s);

// ---- Key animations ----
enum class KeyDefine {
  kCells,   // no end key is added
  kValues,  // transparency and scales: the last key's value is added as the end key
};

// Defines the keys from (value, duration) pairs, an odd last value adding (value, -1), and
// starts the animation from `current`. `sync` puts the start on a multiple of the pairs' total
// duration, so that sprites defined alike run in phase. False when the keys do not fit the
// table (`capacity` keys with the added end key); the keys that fit stay, nothing starts.
template <typename Value>
bool key_define(KeyAnimation<Value>& anim, std::span<const Value> values,
                std::span<const int32_t> times, bool odd_last, KeyDefine kind, size_t capacity,
                Value current, uint32_t now, bool sync);
// Appends cell keys; starts the animation when it had none. False when they do not fit.
bool cell_keys_add(KeyAnimation<int32_t>& anim, std::span<const int32_t> values,
                   std::span<const int32_t> times, bool odd_last, uint32_t now);
// Stops the cell animation and forgets its keys.
void cell_keys_clear(KeyAnimation<int32_t>& anim);

// The sprite's cell, transparency and (when transformed) rotation and scales for this frame.
// `page_width` is the width of the sprite's source page.
void sprite_advance_cells(Sprite& s, int32_t page_width, uint32_t now, const ChangeSink& changed);
void sprite_advance_alfa(Sprite& s, uint32_t now, const ChangeSink& changed);
void sprite_advance_transform(Sprite& s, uint32_t now);

// `sprite_alfa_set`: the level at once (time 0) or a fade to it.
void sprite_alfa_set(Sprite& s, int32_t level, int32_t time, uint32_t now,
                     const ChangeSink& changed);
// `sprite_tl_set`: the keys become the single end key.
void sprite_tl_set(Sprite& s, int32_t level);
// `sprite_xmodify_set` / `sprite_ymodify_set`.
void sprite_scale_set(Sprite& s, bool horizontal, float scale, int32_t time, uint32_t now);
// Turning and scaling make a sprite transformed for good; the place where it showed as a plain
// sprite is redrawn, so that no picture of it stays behind.
void sprite_become_transformed(Sprite& s, const ChangeSink& changed);
// `sprite_rotate`.
void sprite_rotate(Sprite& s, float angle, int32_t time, bool endless, uint32_t now);

}  // namespace vostel
