// The fast path of the instruction loop. Loops spend their time in a handful of instructions on
// integers: literals, loads and stores of cached globals and locals, arithmetic and comparisons,
// jumps, script calls and returns. They run here with the thread's state held in locals. Anything
// off the common case (another type, a cache miss, a value that owns an object, an operand that
// would need a report) leaves the fast path, and the general path executes the instruction with
// every check and report.
#include "script/exec_internal.h"

namespace vostel::exec {
namespace {

inline bool holds_number(const ScriptValue& v) { return v.type <= kTypeFloat; }

// The result of a two-operand integer instruction; false for opcodes handled elsewhere.
inline bool int_binary(uint16_t op, int32_t a, int32_t b, int32_t& r) {
  switch (op) {
    case 0x100:
      r = wrap_mul(a, b);
      return true;
    case 0x108:
      r = script_div(a, b);
      return true;
    case 0x110:
      r = script_mod(a, b);
      return true;
    case 0x118:
      r = wrap_add(a, b);
      return true;
    case 0x120:
      r = wrap_sub(a, b);
      return true;
    case 0x128:
      r = script_shr(a, b);
      return true;
    case 0x130:
      r = script_shl(a, b);
      return true;
    case 0x138:
      r = a <= b ? 1 : 0;
      return true;
    case 0x140:
      r = a < b ? 1 : 0;
      return true;
    case 0x148:
      r = a >= b ? -1 : 0;
      return true;
    case 0x150:
      r = a > b ? 1 : 0;
      return true;
    case 0x158:
      r = a == b ? 1 : 0;
      return true;
    case 0x160:
      r = a != b ? 1 : 0;
      return true;
    case 0x168:
      r = a ^ b;
      return true;
    case 0x170:
      r = (a != 0 && b != 0) ? 1 : 0;
      return true;
    case 0x178:
      r = (a != 0 || b != 0) ? 1 : 0;
      return true;
    case 0x180:
      r = a & b;
      return true;
    case 0x188:
      r = a | b;
      return true;
    default:
      return false;
  }
}

// The operator of a compound integer assignment (0x1B8 + 8 x (op - 1), removed form + 0x60);
// false for the ones handled elsewhere (store, and those with special cases at 0).
inline bool int_compound(uint16_t op, int32_t cur, int32_t val, int32_t& r) {
  switch (op >= 0x210 ? op - 0x60 : op) {
    case 0x1B8:
      r = wrap_mul(cur, val);
      return true;
    case 0x1D0:
      r = wrap_add(cur, val);
      return true;
    case 0x1D8:
      r = wrap_sub(cur, val);
      return true;
    case 0x1E0:
      r = script_shl(cur, val);
      return true;
    case 0x1E8:
      r = script_shr(cur, val);
      return true;
    case 0x1F0:
      r = cur & val;
      return true;
    case 0x1F8:
      r = cur ^ val;
      return true;
    case 0x200:
      r = cur | val;
      return true;
    default:
      return false;
  }
}

}  // namespace

void run_fast(Interp& in, ScriptThread& t, uint64_t& budget) {
  CallFrame* f = &t.frame();
  uint8_t* pc = f->code;
  Body* body = f->body;
  if (!pc || !body) return;
  const uint8_t* begin = body->begin();
  const uint8_t* end = body->end();
  if (pc < begin || pc > end) return;
  ScriptValue* const stk = t.stack.data();
  const int32_t cap = static_cast<int32_t>(t.stack.size());
  int32_t top = f->top;
  int32_t base = f->base;

  // A variable cell of a load or store operand, when it is an integer the fast path may touch:
  // a local inside the frame or a global / persistent variable whose cache hits.
  auto cell = [&](uint16_t flags, const uint8_t* operand) -> ScriptValue* {
    const int16_t slot = static_cast<int16_t>(rd16(operand + 6));
    switch ((flags >> 5) & 7) {
      case kScopeLocal: {
        const int32_t i = base + slot;
        return (i >= 0 && i < top) ? &stk[i] : nullptr;
      }
      case kScopeGlobal:
      case kScopePersistent: {
        auto& entries =
            ((flags >> 5) & 7) == kScopeGlobal ? in.globals.entries : in.persistent.entries;
        if (slot < 0 || static_cast<size_t>(slot) >= entries.size()) return nullptr;
        ScriptValue& v = entries[static_cast<size_t>(slot)];
        return v.hash == rd32(operand + 2) ? &v : nullptr;
      }
      default:
        return nullptr;
    }
  };
  auto jump_to = [&](const uint8_t* after, int32_t offset) -> uint8_t* {
    const int64_t pos = (after - begin) + int64_t{offset};
    if (pos < 0 || pos >= end - begin) return nullptr;
    return const_cast<uint8_t*>(begin) + pos;
  };

  for (;;) {
    if (budget != 0) {
      if (budget <= 1) break;
      --budget;
    }
    if (end - pc < 2) break;
    const uint16_t op = rd16(pc);
    switch (op) {
      case 0x800:  // push integer
        if (end - pc < 6 || top >= cap) goto leave;
        stk[top++] = ScriptValue::of_int(rdi32(pc + 2));
        pc += 6;
        continue;
      case 0x82F:  // pop
        if (top <= base || !holds_number(stk[top - 1])) goto leave;
        --top;
        pc += 2;
        continue;
      case 0x802: {  // load an integer variable
        if (end - pc < 10 || top >= cap) goto leave;
        const uint16_t flags = rd16(pc + 2);
        if ((flags & 0x0718) != 0 || (flags & 7) > 4) goto leave;  // not int, or unary op
        ScriptValue* v = cell(flags, pc + 2);
        if (!v || v->type != kTypeInt) goto leave;
        int32_t& held = v->i;
        int32_t taken = held;
        switch (flags & 7) {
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
        stk[top++] = ScriptValue::of_int(taken);
        pc += 10;
        continue;
      }
      case 0x1B0:    // store integer, kept
      case 0x210: {  // store integer, removed
        if (end - pc < 10 || top <= base || stk[top - 1].type != kTypeInt) goto leave;
        const uint16_t flags = rd16(pc + 2);
        ScriptValue* v = cell(flags, pc + 2);
        if (!v || !holds_number(*v) || v == &stk[top - 1]) goto leave;
        v->type = kTypeInt;
        v->raw = 0;
        v->i = stk[top - 1].i;
        if (op == 0x210) --top;
        pc += 10;
        continue;
      }
      case 0x1B8:
      case 0x1D0:
      case 0x1D8:
      case 0x1E0:
      case 0x1E8:
      case 0x1F0:
      case 0x1F8:
      case 0x200:
      case 0x218:
      case 0x230:
      case 0x238:
      case 0x240:
      case 0x248:
      case 0x250:
      case 0x258:
      case 0x260: {  // compound integer assignments
        if (end - pc < 10 || top <= base || stk[top - 1].type != kTypeInt) goto leave;
        ScriptValue* v = cell(rd16(pc + 2), pc + 2);
        if (!v || v->type != kTypeInt || v == &stk[top - 1]) goto leave;
        int32_t r = 0;
        int_compound(op, v->i, stk[top - 1].i, r);
        v->i = r;
        if (op >= 0x210) {
          --top;
        } else {
          stk[top - 1].i = r;
        }
        pc += 10;
        continue;
      }
      case 0x82C: {  // jump
        if (end - pc < 6) goto leave;
        uint8_t* to = jump_to(pc + 6, rdi32(pc + 2));
        if (!to) goto leave;
        pc = to;
        continue;
      }
      case 0x82D:
      case 0x82E: {  // conditional jumps on a number
        if (end - pc < 6 || top <= base) goto leave;
        const ScriptValue& v = stk[top - 1];
        bool truth = false;
        if (v.type == kTypeInt) {
          truth = v.i != 0;
        } else if (v.type == kTypeFloat) {
          truth = v.f != 0.0f;
        } else {
          goto leave;
        }
        if (truth == (op == 0x82D)) {
          uint8_t* to = jump_to(pc + 6, rdi32(pc + 2));
          if (!to) goto leave;
          --top;
          pc = to;
        } else {
          --top;
          pc += 6;
        }
        continue;
      }
      case 0x80F:
      case 0x810: {  // script call with a resolved target
        if (end - pc < 12 || t.depth + 1 >= kFrameCount || top >= cap) goto leave;
        uint8_t* cache = pc + 6;
        const int32_t argc = static_cast<int16_t>(rd16(pc + 10));
        if (argc < 0 || top - base < argc) goto leave;
        const CodeRef* target = in.call_targets.lookup(rd32(cache), cache);
        if (!target) goto leave;
        f->discard = op == 0x810 ? 1 : 0;
        f->code = pc + 12;
        stk[top++] = ScriptValue::of_int(argc);
        CallFrame& callee = t.frames[static_cast<size_t>(t.depth + 1)];
        callee = CallFrame();
        callee.base = top;
        callee.top = top;
        callee.line = f->line;
        callee.code = target->address;
        callee.body = target->body;
        f->top = top - (argc + 1);
        ++t.depth;
        f = &callee;
        body = callee.body;
        begin = body->begin();
        end = body->end();
        pc = callee.code;
        base = top;
        continue;
      }
      case 0x82B: {  // return to a running caller
        if (t.depth == 0 || f->exit_target) goto leave;
        CallFrame& caller = t.frames[static_cast<size_t>(t.depth - 1)];
        if (!caller.code || !caller.body) goto leave;
        const int32_t c = caller.top;
        if (top <= c) goto leave;
        const bool discard = caller.discard != 0;
        for (int32_t i = c; i < (discard ? top : top - 1); ++i) value_destroy(stk[i]);
        if (!discard && top - 1 != c) {
          stk[c] = stk[top - 1];
          stk[top - 1] = ScriptValue();
        }
        caller.top = discard ? c : c + 1;
        --t.depth;
        f = &caller;
        body = caller.body;
        begin = body->begin();
        end = body->end();
        pc = caller.code;
        top = caller.top;
        base = caller.base;
        if (pc < begin || pc > end) goto leave;
        continue;
      }
      default: {
        if (op >= 0x100 && op <= 0x188 && (op & 7) == 0) {  // integer operators
          if (top - base < 2) goto leave;
          ScriptValue& a = stk[top - 2];
          const ScriptValue& b = stk[top - 1];
          if (a.type != kTypeInt || b.type != kTypeInt) goto leave;
          int32_t r = 0;
          if (!int_binary(op, a.i, b.i, r)) goto leave;
          a.i = r;
          --top;
          pc += 2;
          continue;
        }
        goto leave;
      }
    }
  }
leave:
  f->code = pc;
  f->top = top;
}

}  // namespace vostel::exec
