// The font engine of the game: faces found through fontconfig and drawn with FreeType. The
// engine's Windows face names (the Japanese gothic and mincho faces, fixed and proportional) are
// mapped to the free faces that stand in for them, because fontconfig does not alias them by
// itself; a face found nowhere falls back to a Japanese gothic face.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "text/rasterizer.h"

namespace vostel {

class FreeTypeRasterizer final : public GlyphRasterizer {
 public:
  FreeTypeRasterizer();
  ~FreeTypeRasterizer() override;
  FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
  FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

  // A font file the game brings: its faces are found by their names from now on.
  bool add_font_file(const std::string& host_path);
  // The Japanese outline faces a player can choose from, Shift-JIS names sorted: proportional
  // ones, or fixed-pitch ones. The engine's own face names come first where the faces standing
  // in for them are installed, so that a game's choice among them stays selected.
  std::vector<std::string> japanese_families(bool proportional);
  // The file the face name leads to (after the aliases and the fallback), or "" when none.
  std::string face_file(const std::string& face_sjis);

  void select(const FontRequest& request) override;
  int32_t extent(uint16_t code) override;
  void draw(uint16_t code, int32_t x, int32_t y, InkPicture& out) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vostel
