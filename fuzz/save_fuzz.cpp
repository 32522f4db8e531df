// Hostile save files: a file is either refused or read whole, and then every frame, value and
// object index it yields lies inside what was read (the engine applies them without further
// checks).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persist/save_format.h"

namespace {

void check_index(int32_t index, size_t objects) {
  if (index < 0 || static_cast<size_t>(index) >= objects) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vostel;
  const std::span<const uint8_t> file(data, size);
  (void)save_peek_text(file);
  (void)save_peek_thumbnail(file);
  const std::optional<SaveImage> image = save_parse(file);
  if (!image) return 0;
  if (image->frames.empty() || image->frames.size() > kSaveFrameLimit) std::abort();
  const StoredValues& v = image->values;
  for (const auto* table : {&v.globals, &v.thread, &v.stack}) {
    for (const StoredValue& value : *table) {
      if (is_object_type(value.type)) check_index(value.object, v.objects.size());
    }
  }
  for (const StoredObject& o : v.objects) {
    for (const int32_t e : o.elements) {
      if (e != -1) check_index(e, v.objects.size());
    }
  }
  return 0;
}
