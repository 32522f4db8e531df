// The fast path of the instruction loop. Loops spend their time in a handful of instructions on
// integers: literals, loads and stores of cached globals and locals, arithmetic and comparisons,
// jumps, script calls and returns, integer array elements. They run here, threaded (each handler
// dispatches the next instruction itself) with the thread's state held in locals. Anything off
// the common case (another type, a cache miss, a value that owns an object, an instruction near
// the end of the body, an operand that would need a report) leaves the fast path, and the general
// path executes the instruction with every check and report.
#include <array>

#include "script/exec_internal.h"
#include "script/opcodes.h"

namespace vostel::exec {
namespace {

enum Fast : uint8_t {
  kUnknown,  // not looked at yet
  kLeave,
  kPushInt,
  kPop,
  kLoad,
  kStore,
  kCompound,
  kJump,
  kJumpIf,
  kCall,
  kReturn,
  kArgs,
  kElementLoad,
  kElementStore,
  kMul,
  kDiv,
  kMod,
  kAdd,
  kSub,
  kShr,
  kShl,
  kLe,
  kLt,
  kGe,
  kGt,
  kEq,
  kNe,
  kXor,
  kLand,
  kLor,
  kAnd,
  kOr,
  // Fused sequences, each run as one step when all its values are plain integers. The common
  // operators have handlers of their own; the rest share one that looks at the operator.
  kFuseBranch,  // load, operand, operator, conditional jump: `if (a < b)`
  kFuseBranchLt,
  kFuseBranchLe,
  kFuseBranchGt,
  kFuseBranchGe,
  kFuseBranchEq,
  kFuseBranchNe,
  kFuseStore,  // load, operand, operator, store: `x = a + b`
  kFuseStoreAdd,
  kFuseStoreSub,
  kFusePush,  // load, operand, operator: `a + b` as a value
  kFusePushAdd,
  kFusePushSub,
  kFuseCompound,  // operand, compound assignment: `x += a`
  // The same with every variable a local, which loops use most: no scope to look at.
  kFuseBranchLocal,
  kFuseBranchLtLocal,
  kFuseStoreLocal,
  kFuseStoreAddLocal,
  kFuseStoreSubLocal,
  kFusePushLocal,
  kFusePushAddLocal,
  kFastCount,
};

constexpr std::array<uint8_t, kOpLimit> make_dense() {
  std::array<uint8_t, kOpLimit> d{};
  d.fill(kLeave);
  d[kOpPushInt] = kPushInt;
  d[kOpPop] = kPop;
  d[kOpLoad] = kLoad;
  d[kOpAssignInt] = kStore;
  d[kOpAssignPopInt] = kStore;
  for (const uint16_t code :
       {kOpAssignMulInt, kOpAssignAddInt, kOpAssignSubInt, kOpAssignShlInt, kOpAssignShrInt,
        kOpAssignBitAndInt, kOpAssignXorInt, kOpAssignBitOrInt}) {
    d[code] = kCompound;
    d[code + kOpPopDelta] = kCompound;
  }
  d[kOpJump] = kJump;
  d[kOpJumpIfTrue] = kJumpIf;
  d[kOpJumpIfFalse] = kJumpIf;
  d[kOpCall] = kCall;
  d[kOpCallPop] = kCall;
  d[kOpReturn] = kReturn;
  d[kOpCheckArgs] = kArgs;
  d[kOpElemLoad] = kElementLoad;
  d[kOpElemAssignInt] = kElementStore;
  d[kOpElemAssignPopInt] = kElementStore;
  d[kOpMulInt] = kMul;
  d[kOpDivInt] = kDiv;
  d[kOpModInt] = kMod;
  d[kOpAddInt] = kAdd;
  d[kOpSubInt] = kSub;
  d[kOpShrInt] = kShr;
  d[kOpShlInt] = kShl;
  d[kOpLeInt] = kLe;
  d[kOpLtInt] = kLt;
  d[kOpGeInt] = kGe;
  d[kOpGtInt] = kGt;
  d[kOpEqInt] = kEq;
  d[kOpNeInt] = kNe;
  d[kOpXorInt] = kXor;
  d[kOpLogicalAndInt] = kLand;
  d[kOpLogicalOrInt] = kLor;
  d[kOpBitAndInt] = kAnd;
  d[kOpBitOrInt] = kOr;
  return d;
}

constexpr std::array<uint8_t, kOpLimit> kDense = make_dense();

// Bytes of each plain instruction kind (0: the handler checks its own length).
constexpr uint8_t instruction_size(uint8_t kind) {
  switch (kind) {
    case kPushInt:
    case kJump:
    case kJumpIf:
      return 6;
    case kLoad:
    case kStore:
    case kCompound:
    case kElementLoad:
    case kElementStore:
      return 10;
    case kCall:
      return 12;
    case kArgs:
      return 0;
    default:
      return 2;
  }
}

bool is_int_operator(uint16_t op) {
  return op < kOpLimit && kDense[op] >= kMul && kDense[op] <= kOr;
}

// A load of an integer variable without increment or unary operator.
bool is_plain_load(const uint8_t* p, const uint8_t* end) {
  return end - p >= 10 && rd16(p) == kOpLoad && (rd16(p + 2) & 0x071F) == 0;
}

// The length of an integer operand instruction (literal or plain load) at p, 0 if none.
size_t operand_length(const uint8_t* p, const uint8_t* end) {
  if (end - p >= 6 && rd16(p) == kOpPushInt) return 6;
  if (is_plain_load(p, end)) return 10;
  return 0;
}

bool names_local(const uint8_t* instruction) {
  return ((rd16(instruction + 2) >> 5) & 7) == kScopeLocal;
}

bool is_removed_compound(const uint8_t* p, const uint8_t* end) {
  if (end - p < 10) return false;
  const uint16_t op = rd16(p);
  return op >= kOpAssignPopInt && op < kOpLimit && kDense[op] == kCompound;
}

// How the fast path runs the instruction at p: a plain kind, a fused sequence, or kLeave.
uint8_t analyse(const uint8_t* p, const uint8_t* end) {
  if (end - p < 2) return kLeave;
  const uint16_t op = rd16(p);
  const uint8_t kind = op < kOpLimit ? kDense[op] : static_cast<uint8_t>(kLeave);
  if (kind == kLeave || end - p < instruction_size(kind)) return kLeave;
  if (const size_t first = operand_length(p, end); first != 0) {
    const uint8_t* q = p + first;
    if (is_removed_compound(q, end)) return kFuseCompound;
    if (first == 10) {
      if (const size_t second = operand_length(q, end); second != 0) {
        q += second;
        if (end - q >= 2 && is_int_operator(rd16(q))) {
          const uint16_t op2 = rd16(q);
          const bool locals = names_local(p) && (second == 6 || names_local(p + 10));
          q += 2;
          if (end - q >= 6 && (rd16(q) == kOpJumpIfTrue || rd16(q) == kOpJumpIfFalse)) {
            if (locals) return op2 == kOpLtInt ? kFuseBranchLtLocal : kFuseBranchLocal;
            switch (op2) {
              case kOpLtInt:
                return kFuseBranchLt;
              case kOpLeInt:
                return kFuseBranchLe;
              case kOpGtInt:
                return kFuseBranchGt;
              case kOpGeInt:
                return kFuseBranchGe;
              case kOpEqInt:
                return kFuseBranchEq;
              case kOpNeInt:
                return kFuseBranchNe;
              default:
                return kFuseBranch;
            }
          }
          if (end - q >= 10 && rd16(q) == kOpAssignPopInt) {
            if (locals && names_local(q)) {
              return op2 == kOpAddInt   ? kFuseStoreAddLocal
                     : op2 == kOpSubInt ? kFuseStoreSubLocal
                                        : kFuseStoreLocal;
            }
            return op2 == kOpAddInt ? kFuseStoreAdd : op2 == kOpSubInt ? kFuseStoreSub : kFuseStore;
          }
          if (locals) return op2 == kOpAddInt ? kFusePushAddLocal : kFusePushLocal;
          return op2 == kOpAddInt ? kFusePushAdd : op2 == kOpSubInt ? kFusePushSub : kFusePush;
        }
      }
    }
  }
  return kind;
}

// The result of an integer operator instruction. Inlined into each fused handler, so that every
// handler's branch on the operator is its own and predicts well.
[[gnu::always_inline]] inline int32_t int_operator(uint16_t op, int32_t x, int32_t y) {
  switch (op) {
    case kOpMulInt:
      return wrap_mul(x, y);
    case kOpDivInt:
      return script_div(x, y);
    case kOpModInt:
      return script_mod(x, y);
    case kOpAddInt:
      return wrap_add(x, y);
    case kOpSubInt:
      return wrap_sub(x, y);
    case kOpShrInt:
      return script_shr(x, y);
    case kOpShlInt:
      return script_shl(x, y);
    case kOpLeInt:
      return x <= y ? 1 : 0;
    case kOpLtInt:
      return x < y ? 1 : 0;
    case kOpGeInt:
      return x >= y ? -1 : 0;
    case kOpGtInt:
      return x > y ? 1 : 0;
    case kOpEqInt:
      return x == y ? 1 : 0;
    case kOpNeInt:
      return x != y ? 1 : 0;
    case kOpXorInt:
      return x ^ y;
    case kOpLogicalAndInt:
      return (x != 0 && y != 0) ? 1 : 0;
    case kOpLogicalOrInt:
      return (x != 0 || y != 0) ? 1 : 0;
    case kOpBitAndInt:
      return x & y;
    default:
      return x | y;  // kOpBitOrInt
  }
}

// The result of a compound integer assignment, kept or popped form.
[[gnu::always_inline]] inline int32_t int_compound(uint16_t op, int32_t cur, int32_t val) {
  switch (op >= kOpAssignPopInt ? op - kOpPopDelta : op) {
    case kOpAssignMulInt:
      return wrap_mul(cur, val);
    case kOpAssignAddInt:
      return wrap_add(cur, val);
    case kOpAssignSubInt:
      return wrap_sub(cur, val);
    case kOpAssignShlInt:
      return script_shl(cur, val);
    case kOpAssignShrInt:
      return script_shr(cur, val);
    case kOpAssignBitAndInt:
      return cur & val;
    case kOpAssignXorInt:
      return cur ^ val;
    default:
      return cur | val;  // kOpAssignBitOrInt
  }
}

// The element that n integer indices just below `end` name (topmost first, each wrapped into
// its extent); false when an index is not an integer.
inline bool int_element(const ScriptValue* end, int n, const ScriptArray& a, int64_t& k) {
  const int32_t extents[3] = {a.extent1, a.extent2, a.extent3};
  int64_t scale = 1;
  for (int i = 0; i < n; ++i) {
    const ScriptValue& x = end[-1 - i];
    if (x.type != kTypeInt) return false;
    int32_t r = x.i % extents[i];
    if (r < 0) r += extents[i];
    k += r * scale;
    scale *= extents[i];
  }
  return true;
}

}  // namespace

void run_fast(Interp& in, ScriptThread& t, uint64_t& budget) {
  // One entry per Fast value, in the same order.
  static const void* const kLabels[kFastCount] = {&&analyse_here,
                                                  &&leave,
                                                  &&push_int,
                                                  &&pop,
                                                  &&load,
                                                  &&store,
                                                  &&compound,
                                                  &&jump,
                                                  &&jump_if,
                                                  &&call,
                                                  &&ret,
                                                  &&args,
                                                  &&element_load,
                                                  &&element_store,
                                                  &&op_mul,
                                                  &&op_div,
                                                  &&op_mod,
                                                  &&op_add,
                                                  &&op_sub,
                                                  &&op_shr,
                                                  &&op_shl,
                                                  &&op_le,
                                                  &&op_lt,
                                                  &&op_ge,
                                                  &&op_gt,
                                                  &&op_eq,
                                                  &&op_ne,
                                                  &&op_xor,
                                                  &&op_land,
                                                  &&op_lor,
                                                  &&op_and,
                                                  &&op_or,
                                                  &&fuse_branch,
                                                  &&fuse_branch_lt,
                                                  &&fuse_branch_le,
                                                  &&fuse_branch_gt,
                                                  &&fuse_branch_ge,
                                                  &&fuse_branch_eq,
                                                  &&fuse_branch_ne,
                                                  &&fuse_store,
                                                  &&fuse_store_add,
                                                  &&fuse_store_sub,
                                                  &&fuse_push,
                                                  &&fuse_push_add,
                                                  &&fuse_push_sub,
                                                  &&fuse_compound,
                                                  &&fuse_branch_local,
                                                  &&fuse_branch_lt_local,
                                                  &&fuse_store_local,
                                                  &&fuse_store_add_local,
                                                  &&fuse_store_sub_local,
                                                  &&fuse_push_local,
                                                  &&fuse_push_add_local};

  CallFrame* f = &t.frame();
  uint8_t* pc = f->code;
  Body* body = f->body;
  if (!pc || !body || pc < body->begin() || pc > body->end()) return;
  const uint8_t* begin = body->begin();
  const uint8_t* end = body->end();
  // The body's table of how each offset runs, made on first use.
  auto fast_table = [](Body* b) {
    if (!b->fast) b->fast = std::make_unique<uint8_t[]>(size_t{b->size} + 1);
    return b->fast.get();
  };
  uint8_t* kinds = fast_table(body);
  ScriptValue* const stk = t.stack.data();
  const int32_t cap = static_cast<int32_t>(t.stack.size());
  int32_t top = f->top;
  int32_t base = f->base;
  // The fast path never adds variables, so the tables stay where they are.
  ScriptValue* const globals = in.globals.entries.data();
  const uint32_t global_count = static_cast<uint32_t>(in.globals.entries.size());
  ScriptValue* const persistent = in.persistent.entries.data();
  const uint32_t persistent_count = static_cast<uint32_t>(in.persistent.entries.size());

  // The variable an operand names when the fast path may use it: a local inside the frame, or
  // a global / persistent variable whose position cache hits. `operand` is the flags word.
  auto cell = [&](const uint8_t* operand) -> ScriptValue* {
    const uint32_t scope = (rd16(operand) >> 5) & 7;
    const int32_t slot = static_cast<int16_t>(rd16(operand + 6));
    // Locals first: they are what loops use most.
    if (scope == kScopeLocal) {
      const uint32_t i = static_cast<uint32_t>(base + slot);
      return i < static_cast<uint32_t>(top) ? &stk[i] : nullptr;
    }
    ScriptValue* table = nullptr;
    uint32_t count = 0;
    if (scope == kScopeGlobal) {
      table = globals;
      count = global_count;
    } else if (scope == kScopePersistent) {
      table = persistent;
      count = persistent_count;
    } else {
      return nullptr;
    }
    if (static_cast<uint32_t>(slot) >= count) return nullptr;
    return table[slot].hash == rd32(operand + 2) ? &table[slot] : nullptr;
  };
  // The local an operand names, for fused sequences whose operands were all seen to be locals.
  auto local = [&](const uint8_t* operand) -> ScriptValue* {
    const uint32_t i = static_cast<uint32_t>(base + static_cast<int16_t>(rd16(operand + 6)));
    return i < static_cast<uint32_t>(top) ? &stk[i] : nullptr;
  };
  auto target = [&](const uint8_t* after, int32_t offset) -> uint8_t* {
    const int64_t pos = (after - begin) + int64_t{offset};
    if (pos < 0 || pos >= end - begin) return nullptr;
    return const_cast<uint8_t*>(begin) + pos;
  };
  // Loops and calls spend the budget, so that a script that never yields still ends its turn.
  auto spend = [&]() -> bool {
    if (budget == 0) return true;
    if (budget <= 1) return false;
    --budget;
    return true;
  };

#define VOSTEL_DISPATCH() goto* kLabels[kinds[pc - begin]]

#define VOSTEL_INT_OP(label, expr)                 \
  label : {                                        \
    if (top - base < 2) goto leave;                \
    ScriptValue& a = stk[top - 2];                 \
    const ScriptValue& b = stk[top - 1];           \
    if ((a.type | b.type) != kTypeInt) goto leave; \
    const int32_t x = a.i;                         \
    const int32_t y = b.i;                         \
    a.i = (expr);                                  \
    --top;                                         \
    pc += 2;                                       \
    VOSTEL_DISPATCH();                             \
  }

  VOSTEL_DISPATCH();

analyse_here:
  kinds[pc - begin] = analyse(pc, end);
  VOSTEL_DISPATCH();

push_int:
  if (top >= cap) goto leave;
  stk[top].type = kTypeInt;
  stk[top].i = rdi32(pc + 2);
  ++top;
  pc += 6;
  VOSTEL_DISPATCH();

pop:
  if (top <= base || stk[top - 1].type > kTypeFloat) goto leave;
  --top;
  pc += 2;
  VOSTEL_DISPATCH();

load : {
  const uint16_t flags = rd16(pc + 2);
  // Integer loads without a unary operator; increment modes 0-4.
  if ((flags & 0x0718) != 0 || (flags & 7) > 4 || top >= cap) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!v || v->type != kTypeInt) goto leave;
  const int32_t taken = load_increment(v->i, flags & 7);
  stk[top].type = kTypeInt;
  stk[top].i = taken;
  ++top;
  pc += 10;
  VOSTEL_DISPATCH();
}

store : {
  if (top <= base || stk[top - 1].type != kTypeInt) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!v || v->type > kTypeFloat || v == &stk[top - 1]) goto leave;
  v->type = kTypeInt;
  v->i = stk[top - 1].i;
  if (rd16(pc) == kOpAssignPopInt) --top;
  pc += 10;
  VOSTEL_DISPATCH();
}

compound : {
  if (top <= base || stk[top - 1].type != kTypeInt) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!v || v->type != kTypeInt || v == &stk[top - 1]) goto leave;
  const uint16_t op = rd16(pc);
  const int32_t r = int_compound(op, v->i, stk[top - 1].i);
  v->i = r;
  if (op >= kOpAssignPopInt) {
    --top;
  } else {
    stk[top - 1].i = r;
  }
  pc += 10;
  VOSTEL_DISPATCH();
}

jump : {
  uint8_t* to = target(pc + 6, rdi32(pc + 2));
  if (!to || (to <= pc && !spend())) goto leave;
  pc = to;
  VOSTEL_DISPATCH();
}

jump_if : {
  if (top <= base) goto leave;
  const ScriptValue& v = stk[top - 1];
  bool truth = false;
  if (v.type == kTypeInt) {
    truth = v.i != 0;
  } else if (v.type == kTypeFloat) {
    truth = v.f != 0.0f;
  } else {
    goto leave;
  }
  if (truth == (rd16(pc) == kOpJumpIfTrue)) {
    uint8_t* to = target(pc + 6, rdi32(pc + 2));
    if (!to || (to <= pc && !spend())) goto leave;
    --top;
    pc = to;
  } else {
    --top;
    pc += 6;
  }
  VOSTEL_DISPATCH();
}

call : {
  if (t.depth + 1 >= kFrameCount || top >= cap) goto leave;
  uint8_t* cache = pc + 6;
  const int32_t argc = static_cast<int16_t>(rd16(pc + 10));
  if (argc < 0 || top - base < argc) goto leave;
  const CodeRef* to = in.call_targets.lookup(rd32(cache), cache);
  if (!to || !spend()) goto leave;
  f->discard = rd16(pc) == kOpCallPop ? 1 : 0;
  f->code = pc + 12;
  stk[top] = ScriptValue::of_int(argc);
  ++top;
  CallFrame& callee = t.frames[static_cast<size_t>(t.depth + 1)];
  callee = CallFrame();
  callee.base = top;
  callee.top = top;
  callee.line = f->line;
  callee.code = to->address;
  callee.body = to->body;
  f->top = top - (argc + 1);
  ++t.depth;
  f = &callee;
  body = callee.body;
  begin = body->begin();
  end = body->end();
  kinds = fast_table(body);
  pc = callee.code;
  base = top;
  VOSTEL_DISPATCH();
}

ret : {
  if (t.depth == 0 || f->exit_target) goto leave;
  CallFrame& caller = t.frames[static_cast<size_t>(t.depth - 1)];
  if (!caller.code || !caller.body) goto leave;
  const int32_t c = caller.top;
  if (top <= c) goto leave;
  const bool discard = caller.discard != 0;
  for (int32_t i = c; i < (discard ? top : top - 1); ++i) {
    if (stk[i].type > kTypeFloat) value_destroy(stk[i]);
  }
  if (!discard && top - 1 != c) {
    stk[c] = stk[top - 1];
    stk[top - 1].type = kTypeInt;
  }
  caller.top = discard ? c : c + 1;
  f->code = pc + 2;
  --t.depth;
  f = &caller;
  body = caller.body;
  begin = body->begin();
  end = body->end();
  kinds = fast_table(body);
  pc = caller.code;
  top = caller.top;
  base = caller.base;
  if (pc < begin || pc > end) goto leave;
  VOSTEL_DISPATCH();
}

args : {
  // Only the plain case: at least the declared arguments, each of the declared type.
  const uint32_t n = rd16(pc + 2);
  if (static_cast<uint64_t>(end - pc) < 4u + n || base < 1) goto leave;
  const ScriptValue& count = stk[base - 1];
  if (count.type != kTypeInt || count.i < static_cast<int32_t>(n) ||
      static_cast<int64_t>(base) - 1 - n < 0) {
    goto leave;
  }
  for (uint32_t i = 1; i <= n; ++i) {
    if (pc[3 + i] != stk[base - 1 - i].type) goto leave;
  }
  pc += 4 + n;
  VOSTEL_DISPATCH();
}

element_load : {
  const uint16_t flags = rd16(pc + 2);
  const int n = (flags >> 11) & 3;
  // Integer elements without increment or unary operator, 1 to 3 integer indices.
  if ((flags & 0x071F) != 0 || n == 0 || top - base < n) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!v || v->type != kTypeIntArray) goto leave;
  const ScriptArray& a = *v->a;
  if (a.element != kTypeInt || a.extent1 <= 0 || a.extent2 <= 0 || a.extent3 <= 0) goto leave;
  int64_t k = 0;
  if (!int_element(&stk[top], n, a, k)) goto leave;
  top -= n;
  stk[top].type = kTypeInt;
  stk[top].i = a.ints()[k];
  ++top;
  pc += 10;
  VOSTEL_DISPATCH();
}

element_store : {
  const uint16_t flags = rd16(pc + 2);
  const int n = (flags >> 11) & 3;
  if (n == 0 || top - base < n + 1) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!v || v->type != kTypeIntArray) goto leave;
  ScriptArray& a = *v->a;
  if (a.element != kTypeInt || a.extent1 <= 0 || a.extent2 <= 0 || a.extent3 <= 0 ||
      stk[top - 1 - n].type != kTypeInt) {
    goto leave;
  }
  int64_t k = 0;
  if (!int_element(&stk[top], n, a, k)) goto leave;
  top -= n;
  a.ints()[k] = stk[top - 1].i;
  if (rd16(pc) == kOpElemAssignPopInt) --top;
  pc += 10;
  VOSTEL_DISPATCH();
}

  VOSTEL_INT_OP(op_mul, wrap_mul(x, y))
  VOSTEL_INT_OP(op_div, script_div(x, y))
  VOSTEL_INT_OP(op_mod, script_mod(x, y))
  VOSTEL_INT_OP(op_add, wrap_add(x, y))
  VOSTEL_INT_OP(op_sub, wrap_sub(x, y))
  VOSTEL_INT_OP(op_shr, script_shr(x, y))
  VOSTEL_INT_OP(op_shl, script_shl(x, y))
  VOSTEL_INT_OP(op_le, x <= y ? 1 : 0)
  VOSTEL_INT_OP(op_lt, x < y ? 1 : 0)
  VOSTEL_INT_OP(op_ge, x >= y ? -1 : 0)
  VOSTEL_INT_OP(op_gt, x > y ? 1 : 0)
  VOSTEL_INT_OP(op_eq, x == y ? 1 : 0)
  VOSTEL_INT_OP(op_ne, x != y ? 1 : 0)
  VOSTEL_INT_OP(op_xor, x ^ y)
  VOSTEL_INT_OP(op_land, (x != 0 && y != 0) ? 1 : 0)
  VOSTEL_INT_OP(op_lor, (x != 0 || y != 0) ? 1 : 0)
  VOSTEL_INT_OP(op_and, x & y)
  VOSTEL_INT_OP(op_or, x | y)

  // ---- Fused sequences. When a value is not a plain integer, the first instruction runs on
  // its own (and may leave in turn); nothing has changed by then.

// The two operands of a fused sequence: the variable x and the literal or variable y; q ends up
// after the operator.
#define VOSTEL_FUSED_OPERANDS(CELL)             \
  const ScriptValue* fa = CELL(pc + 2);         \
  if (!fa || fa->type != kTypeInt) goto load;   \
  const uint8_t* q = pc + 10;                   \
  int32_t y = 0;                                \
  if (rd16(q) == kOpPushInt) {                  \
    y = rdi32(q + 2);                           \
    q += 6;                                     \
  } else {                                      \
    const ScriptValue* fb = CELL(q + 2);        \
    if (!fb || fb->type != kTypeInt) goto load; \
    y = fb->i;                                  \
    q += 10;                                    \
  }                                             \
  const int32_t x = fa->i;                      \
  q += 2

#define VOSTEL_FUSE_BRANCH(label, CELL, truth_expr) \
  label : {                                         \
    VOSTEL_FUSED_OPERANDS(CELL);                    \
    const bool truth = (truth_expr);                \
    if (truth == (rd16(q) == kOpJumpIfTrue)) {      \
      uint8_t* to = target(q + 6, rdi32(q + 2));    \
      if (!to || (to <= pc && !spend())) goto load; \
      pc = to;                                      \
    } else {                                        \
      pc = const_cast<uint8_t*>(q) + 6;             \
    }                                               \
    VOSTEL_DISPATCH();                              \
  }

#define VOSTEL_FUSE_STORE(label, CELL, expr)   \
  label : {                                    \
    VOSTEL_FUSED_OPERANDS(CELL);               \
    ScriptValue* z = CELL(q + 2);              \
    if (!z || z->type > kTypeFloat) goto load; \
    z->type = kTypeInt;                        \
    z->i = (expr);                             \
    pc = const_cast<uint8_t*>(q) + 10;         \
    VOSTEL_DISPATCH();                         \
  }

#define VOSTEL_FUSE_PUSH(label, CELL, expr) \
  label : {                                 \
    VOSTEL_FUSED_OPERANDS(CELL);            \
    if (top >= cap) goto load;              \
    stk[top].type = kTypeInt;               \
    stk[top].i = (expr);                    \
    ++top;                                  \
    pc = const_cast<uint8_t*>(q);           \
    VOSTEL_DISPATCH();                      \
  }

  VOSTEL_FUSE_BRANCH(fuse_branch, cell, int_operator(rd16(q - 2), x, y) != 0)
  VOSTEL_FUSE_BRANCH(fuse_branch_lt, cell, x < y)
  VOSTEL_FUSE_BRANCH(fuse_branch_le, cell, x <= y)
  VOSTEL_FUSE_BRANCH(fuse_branch_gt, cell, x > y)
  VOSTEL_FUSE_BRANCH(fuse_branch_ge, cell, x >= y)
  VOSTEL_FUSE_BRANCH(fuse_branch_eq, cell, x == y)
  VOSTEL_FUSE_BRANCH(fuse_branch_ne, cell, x != y)
  VOSTEL_FUSE_STORE(fuse_store, cell, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_STORE(fuse_store_add, cell, wrap_add(x, y))
  VOSTEL_FUSE_STORE(fuse_store_sub, cell, wrap_sub(x, y))
  VOSTEL_FUSE_PUSH(fuse_push, cell, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_PUSH(fuse_push_add, cell, wrap_add(x, y))
  VOSTEL_FUSE_PUSH(fuse_push_sub, cell, wrap_sub(x, y))
  VOSTEL_FUSE_BRANCH(fuse_branch_local, local, int_operator(rd16(q - 2), x, y) != 0)
  VOSTEL_FUSE_BRANCH(fuse_branch_lt_local, local, x < y)
  VOSTEL_FUSE_STORE(fuse_store_local, local, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_STORE(fuse_store_add_local, local, wrap_add(x, y))
  VOSTEL_FUSE_STORE(fuse_store_sub_local, local, wrap_sub(x, y))
  VOSTEL_FUSE_PUSH(fuse_push_local, local, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_PUSH(fuse_push_add_local, local, wrap_add(x, y))

#undef VOSTEL_FUSE_PUSH
#undef VOSTEL_FUSE_STORE
#undef VOSTEL_FUSE_BRANCH
#undef VOSTEL_FUSED_OPERANDS

fuse_compound : {
  const uint8_t* q = pc;
  int32_t y = 0;
  if (rd16(q) == kOpPushInt) {
    y = rdi32(q + 2);
    q += 6;
  } else {
    const ScriptValue* b = cell(q + 2);
    if (!b || b->type != kTypeInt) goto load;
    y = b->i;
    q += 10;
  }
  ScriptValue* z = cell(q + 2);
  if (!z || z->type != kTypeInt) {
    if (q == pc + 6) goto push_int;
    goto load;
  }
  z->i = int_compound(rd16(q), z->i, y);
  pc = const_cast<uint8_t*>(q) + 10;
  VOSTEL_DISPATCH();
}

#undef VOSTEL_INT_OP
#undef VOSTEL_DISPATCH

leave:
  f->code = pc;
  f->top = top;
}

}  // namespace vostel::exec
