/*
 * Connects the picture loader's file and report hooks to the engine. Files open through Ffopen and
 * source_exists; missing or looping bases go to retry-or-quit boxes, warnings to the debug log,
 * and allocation failures to the out-of-memory path. EnginePictures bundles these hooks with the
 * engine's image and page stores in one ImageContext, which image_find consults.
 */
#include "graphics/engine_pictures.h"

#include <string>

#include "common/encoding.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "resource/sources.h"
#include "script/host.h"
#include "script/memory.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {

bool EnginePictureFiles::exists(std::string_view name) { return source_exists(engine_, name); }

std::optional<std::vector<uint8_t>> EnginePictureFiles::read(std::string_view name, size_t limit) {
  const auto stream = Ffopen(engine_, name, "rb");
  std::vector<uint8_t> bytes;
  // The stream's size is checked against limit before any byte is read, and read_rest is given the
  // same limit.
  if (!stream || static_cast<uint64_t>(stream->size()) > limit ||
      !stream->read_rest(bytes, limit)) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<uint8_t>> EnginePictureFiles::read_head(std::string_view name,
                                                                  size_t count) {
  const auto stream = Ffopen(engine_, name, "rb");
  if (!stream) return std::nullopt;
  std::vector<uint8_t> bytes(count);
  // A shorter file gives fewer than count bytes, so the vector is cut to what read returned.
  bytes.resize(stream->read(bytes.data(), count));
  return bytes;
}

void EnginePictureFiles::missing_base(std::string_view base) {
  retry_or_quit_boxf(engine_, sjis("差分元画像[%s]が存在しません").c_str(),
                     std::string(base).c_str());
}

void EnginePictureFiles::base_loop(std::string_view base) {
  retry_or_quit_boxf(engine_, sjis("差分元画像[%s]の参照が循環しています").c_str(),
                     std::string(base).c_str());
}

void EnginePictureFiles::png_failed() {
  // The host is told first; then the text goes to the clipboard and the window comes to the front
  // before the box is shown.
  engine_.host->before_error_box(engine_);
  engine_.platform.clipboard_set_text("PNG エラー");
  engine_.platform.window_to_front();
  engine_.platform.message_box(BoxKind::kError, BoxButtons::kOk, "PNG エラー", "PNG エラー");
}

void EnginePictureFiles::warn(std::string_view text) { debug_log(engine_, text); }

void EnginePictureFiles::out_of_memory() { vostel::out_of_memory(engine_, "page_alloc"); }

EnginePictures::EnginePictures(Engine& engine)
    : files(engine), context{engine.graphics->images, engine.graphics->pages, files} {}

int32_t picture_placeholder(Engine& e, const std::string& base) {
  // A name containing "_." or ending in "_" counts as an alpha companion: "face_.png" and "face_"
  // both give a paletted page.
  const bool paletted =
      base.find("_.") != std::string::npos || (!base.empty() && base.back() == '_');
  const int32_t page = page_create_blank(e.graphics->pages, 1, 1, paletted, false);
  // A handle of 0 means the page could not be made.
  if (!page) out_of_memory(e, "page_alloc");
  return page;
}

std::optional<std::string> picture_find_asking(EnginePictures& p, Engine& e,
                                               const std::string& name, const char* format) {
  for (;;) {
    ImageFound found = image_find(p.context, name);
    if (found.found) return std::move(found.name);
    // Release mode gives up at once, without reporting.
    if (release_mode(e)) return std::nullopt;
    // After the report the loop calls image_find again with the same name.
    script_errorf(e, sjis(format).c_str(), found.name.c_str());
  }
}

}  // namespace vostel
