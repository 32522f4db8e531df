#include "script/memory.h"

#include <cstdlib>
#include <cstring>

#include "common/encoding.h"
#include "platform/platform.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {

void out_of_memory(Engine& engine, const char* what) {
  // A box of its own, without owner window: the state that the usual error path needs may be
  // what could not be allocated.
  engine.platform.message_box(BoxKind::kError, BoxButtons::kOk, what,
                              "メモリ容量が不足しています。処理を中断します。");
  end_program(engine, -1);
}

// Below this, zero blocks come from malloc and are cleared here: malloc hands out the blocks
// freed last, which are at hand, and calloc passes them by. Above it, calloc's fresh pages are
// zero already.
constexpr size_t kClearedHere = 64 * 1024;

void* mem_alloc(Engine& engine, size_t size) {
  if (size >= kClearedHere) {
    void* p = size <= kAllocationLimit ? std::calloc(1, size) : nullptr;
    if (!p) out_of_memory(engine, "malloc");
    return p;
  }
  void* p = mem_alloc_uninitialized(engine, size);
  std::memset(p, 0, size);
  return p;
}

void* mem_alloc_uninitialized(Engine& engine, size_t size) {
  void* p = size <= kAllocationLimit ? std::malloc(size ? size : 1) : nullptr;
  if (!p) out_of_memory(engine, "malloc");
  return p;
}

void* mem_realloc(Engine& engine, void* block, size_t size) {
  void* p = size <= kAllocationLimit ? std::realloc(block, size ? size : 1) : nullptr;
  if (!p) out_of_memory(engine, "realloc");
  return p;
}

void mem_free(void* block) { std::free(block); }

}  // namespace vostel
