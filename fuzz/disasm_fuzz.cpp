// Hostile module files through the disassembler: it must never crash, hang or allocate without
// bound, and whatever it accepts must assemble back to the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vasm/vasm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> module(data, size);
  const vasm::Disassembled text = vasm::disassemble(module);
  if (!text.ok) return 0;
  const vasm::Assembled again = vasm::assemble(text.text);
  if (!again.ok || again.bytes.size() != size ||
      !std::equal(again.bytes.begin(), again.bytes.end(), module.begin())) {
    std::abort();
  }
  return 0;
}
