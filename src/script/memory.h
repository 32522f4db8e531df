// Allocation for script objects. A failure shows the engine's out-of-memory box and ends the
// program: there is no way to go on without the object.
#pragma once

#include <cstddef>

namespace vostel {

struct Engine;

// Requests above this are refused like a failed allocation: no script object needs more, and a
// hostile size must not take the machine's memory.
inline constexpr size_t kAllocationLimit = size_t{1} << 30;

// A block of zero bytes.
void* mem_alloc(Engine& engine, size_t size);
// A block whose bytes the caller writes.
void* mem_alloc_uninitialized(Engine& engine, size_t size);
void* mem_realloc(Engine& engine, void* block, size_t size);
void mem_free(void* block);

// Shows "メモリ容量が不足しています。処理を中断します。" captioned `what` and ends the program.
[[noreturn]] void out_of_memory(Engine& engine, const char* what);

}  // namespace vostel
