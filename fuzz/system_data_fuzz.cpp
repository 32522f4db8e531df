// Hostile system data files: read whole or refused, and every object index of a file read lies
// inside its object table.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persist/save_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vostel;
  SystemImage image;
  if (system_data_parse(std::span<const uint8_t>(data, size), image) != SystemRead::kRead) {
    return 0;
  }
  const size_t objects = image.values.objects.size();
  for (const StoredValue& v : image.values.globals) {
    if (is_object_type(v.type) && (v.object < 0 || static_cast<size_t>(v.object) >= objects)) {
      std::abort();
    }
  }
  return 0;
}
