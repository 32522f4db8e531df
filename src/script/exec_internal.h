// Helpers shared by the instruction implementations. Every operand read is checked against the
// end of the body, every stack access against the frame's base: damaged bytecode is reported,
// never followed out of bounds.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "script/exec.h"
#include "script/interp.h"
#include "script/opcodes.h"
#include "shell/engine.h"

namespace vostel::exec {

// Opcodes count operand types as values do, so a value's type picks its opcode.
static_assert(kOpTypeInt == static_cast<int>(kTypeInt) &&
              kOpTypeFloat == static_cast<int>(kTypeFloat) &&
              kOpTypeString == static_cast<int>(kTypeString) &&
              kOpTypeIntArray == static_cast<int>(kTypeIntArray) &&
              kOpTypeFloatArray == static_cast<int>(kTypeFloatArray) &&
              kOpTypeStringArray == static_cast<int>(kTypeStringArray));

inline uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian hosts only, as the build checks
}
inline int32_t rdi32(const uint8_t* p) { return static_cast<int32_t>(rd32(p)); }
inline float rdf32(const uint8_t* p) { return std::bit_cast<float>(rd32(p)); }
inline void wr32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Integer arithmetic wraps in 32 bits.
inline int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Increment modes 1-4 of a load on an integer held somewhere (pre-/post-increment and
// decrement); the value the load gives.
inline int32_t load_increment(int32_t& held, int inc) {
  int32_t taken = held;
  switch (inc) {
    case 1:
      taken = held = wrap_add(held, 1);
      break;
    case 2:
      taken = held = wrap_sub(held, 1);
      break;
    case 3:
      held = wrap_add(held, 1);
      break;
    case 4:
      held = wrap_sub(held, 1);
      break;
    default:
      break;
  }
  return taken;
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// x / 0 is x * 10000; INT_MIN / -1 is INT_MIN.
inline int32_t script_div(int32_t a, int32_t b) {
  if (b == 0) return wrap_mul(a, 10000);
  if (b == -1) return wrap_sub(0, a);
  return a / b;
}
// x % 0 is 0; INT_MIN % -1 is 0.
inline int32_t script_mod(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}
inline int32_t script_shl(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
}
inline int32_t script_shr(int32_t a, int32_t b) { return a >> (b & 31); }

// The integer an operand holds: floats truncate, objects count as 0.
inline int32_t int_of(const ScriptValue& v) {
  if (v.type == kTypeInt) return v.i;
  if (v.type == kTypeFloat) return float_to_int(v.f);
  return 0;
}
inline float float_of(const ScriptValue& v) {
  if (v.type == kTypeFloat) return v.f;
  if (v.type == kTypeInt) return static_cast<float>(v.i);
  return 0.0f;
}

// The state an instruction works on: the current thread, its frame and body, and the address of
// the instruction's operands.
struct Ctx {
  Engine& engine;
  Interp& in;
  ScriptThread* t;
  CallFrame* f;
  uint8_t* ops;        // first operand byte
  const uint8_t* end;  // end of the body

  ScriptValue* stack() const { return t->stack.data(); }
  int32_t depth_of_stack() const { return f->top - f->base; }
  ScriptValue& top(int32_t below = 0) const {
    return t->stack[static_cast<size_t>(f->top - 1 - below)];
  }
  bool has(int32_t n) const { return n >= 0 && f->top - f->base >= n; }
  bool operands(size_t n) const { return static_cast<size_t>(end - ops) >= n; }
  ScriptValue& push() {
    if (static_cast<size_t>(f->top) >= t->stack.size()) t->stack.resize(t->stack.size() + 256);
    ScriptValue& v = t->stack[static_cast<size_t>(f->top++)];
    v = ScriptValue();
    return v;
  }
  void drop(int32_t n = 1) {
    for (int32_t i = 0; i < n; ++i) value_destroy(t->stack[static_cast<size_t>(--f->top)]);
  }
  // Replaces the top value with an integer result (what it held is released).
  void set_top_int(int32_t v) {
    ScriptValue& x = top();
    value_destroy(x);
    x.type = kTypeInt;
    x.i = v;
  }
  void set_top_float(float v) {
    ScriptValue& x = top();
    value_destroy(x);
    x.type = kTypeFloat;
    x.f = v;
  }
  // A jump target: the address after the operand plus the offset, inside the body.
  uint8_t* target(const uint8_t* after, int32_t offset) const {
    const int64_t pos = (after - f->body->begin()) + int64_t{offset};
    if (pos < 0 || pos >= static_cast<int64_t>(f->body->size)) return nullptr;
    return f->body->begin() + pos;
  }
};

// Reports damaged bytecode and ends the thread; the instruction loop then stops its turn.
void fault(Ctx& c, const char* utf8_text);

// Runs the common instructions of the current thread until one needs the general path (or only
// one instruction of the budget is left); the frame's code and top are written back.
void run_fast(Engine& engine, ScriptThread& thread, uint64_t& budget);

// The built-in call instruction whose operands `c.ops` points at; the fast path runs it too.
void exec_builtin(Ctx& c, bool discard);

// Instruction groups, each returning false when the instruction was not theirs.
bool exec_operator(Ctx& c, uint16_t op);
bool exec_variable(Ctx& c, uint16_t op);

}  // namespace vostel::exec
