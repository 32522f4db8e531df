// The fast path of the instruction loop. Scripts spend their time in a handful of instruction
// shapes on integers: literals, loads and stores of locals, cached globals and thread variables,
// arithmetic and comparisons, jumps, script calls and returns, integer array elements, and the
// statements the compiler writes for `x op= a;` and `x++;`. Scenario code adds line markers,
// string literals and built-in calls. They run here, threaded (each handler dispatches the next
// instruction itself) with the thread's state held in locals.
//
// Each body offset is looked at once, when it is first run, and gets a kind: how to run the
// instruction (or the sequence of instructions) starting there. Everything that the bytes alone
// decide (lengths, jump targets, flags, which operands are locals) is checked then; the bytes a
// kind depends on never change. A handler checks only what changes while the script runs: the
// values and types of variables, the frame's bounds, the caches of globals. Anything off the
// common case (another type, a cache miss, a value that owns an object, an operand that would
// need a report) leaves the fast path, and the general path executes the instruction with every
// check and report. A fused sequence whose values are not plain integers runs its first
// instruction on its own, before anything has changed.
//
// Every handler ends in a dispatch jump of its own, which the processor predicts from that
// handler's history; CMakeLists.txt keeps GCC from merging them.
#include <array>
#include <iterator>

#include "script/debugger.h"
#include "script/exec_internal.h"
#include "script/opcodes.h"
#include "script/readmarks.h"

namespace vostel::exec {
namespace {

enum Fast : uint8_t {
  kUnknown,  // not looked at yet
  kLeave,
  // ---- Single instructions.
  kPushInt,
  kPushString,
  kPop,
  kLoad,        // an integer variable, any increment mode
  kLoadLocal,   // an integer local, no increment
  kLoad2Local,  // two of them: the operands of a call or an operator that is not fused
  kStore,
  kCompound,  // a compound assignment of an integer variable, the value on the stack
  kJump,
  kJumpIf,
  kCall,
  kReturn,
  kArgs,
  kElementLoad,
  kElementAssign,  // plain or compound assignment of an integer element
  kLine,
  kBuiltin,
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
  // ---- Fused expressions, each run as one step when all its values are plain integers. The
  // common operators have handlers of their own; the rest share one that looks at the operator.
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
  // The same with every variable a local, which loops use most: no scope to look at.
  kFuseBranchLocal,
  kFuseBranchLtLocal,    // local < local
  kFuseBranchLtLiteral,  // local < literal, jump if false: the test of a counting loop
  kFuseStoreLocal,
  kFuseStoreAddLocal,    // `x = a + b`
  kFuseStoreAddLiteral,  // `x = a + 1`
  kFuseStoreSubLocal,
  kFuseStoreSubLiteral,
  kFusePushLocal,
  kFusePushAddLocal,
  kFusePushAddLiteral,
  // ---- Statements as the compiler writes them.
  kFuseAssign,  // operand, assignment with the result removed: `x op= a;`
  kFuseAddAssign,
  kFuseAssignLocal,        // the same with locals only
  kFuseAddLocalToLocal,    // `s += i`
  kFuseAddLiteralToLocal,  // `x += 5`
  kFuseStep,               // load with increment, pop: `x++;`
  kFuseStepLocal,
  kFuseElementLoad1,  // local indices, element load: `a[i][j]` as a value
  kFuseElementLoad2,
  kFuseElementLoad3,
  kFuseElementAssign1,  // local indices, element assignment: `a[i][j] op= v`
  kFuseElementAssign2,
  kFuseElementAssign3,
  kFuseString,       // string literal, removed store into a local: `t = "..."`
  kFuseConcat,       // string literal, removed concatenation onto a local: `t += "..."`
  kFuseConcatLocal,  // `t = t + "..."` on a local
  kJumpToLoopTest,   // a jump to a kFuseBranchLtLiteral: the end of a counting loop
  kFastCount,
};

constexpr uint16_t kLoadFlagsNotPlain = 0x0718;  // unary operator, non-integer type
constexpr uint16_t kElementFlagsNotPlain = 0x071F;

constexpr std::array<uint8_t, kOpLimit> make_operator_kinds() {
  std::array<uint8_t, kOpLimit> d{};
  d.fill(kLeave);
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

constexpr std::array<uint8_t, kOpLimit> kOperatorKinds = make_operator_kinds();

bool is_int_operator(uint16_t op) { return op < kOpLimit && kOperatorKinds[op] != kLeave; }

// ---- What the bytes decide ----

uint16_t flags_of(const uint8_t* instruction) { return rd16(instruction + 2); }
uint32_t scope_of(const uint8_t* instruction) { return (flags_of(instruction) >> 5) & 7; }
bool names_local(const uint8_t* instruction) { return scope_of(instruction) == kScopeLocal; }
int index_count(const uint8_t* instruction) { return (flags_of(instruction) >> 11) & 3; }

// The integer assignment operator of `op` in the family at `base` (kept or removed form), or -1.
int int_assignment(uint16_t op, uint16_t base) {
  for (const int first : {int{base}, base + kOpPopDelta}) {
    const int rel = op - first;
    if (rel >= 0 && rel < kAssignOperatorCount * kOpsPerOperator &&
        rel % kOpsPerOperator == kOpTypeInt) {
      return rel / kOpsPerOperator;
    }
  }
  return -1;
}

bool is_removed(uint16_t op, uint16_t base) { return op >= base + kOpPopDelta; }

// A load of an integer variable without increment or unary operator.
bool is_plain_load(const uint8_t* p, const uint8_t* end) {
  return end - p >= 10 && rd16(p) == kOpLoad && (flags_of(p) & 0x071F) == 0;
}

bool is_local_load(const uint8_t* p, const uint8_t* end) {
  return is_plain_load(p, end) && names_local(p);
}

// The length of an integer operand instruction (literal or plain load) at p, 0 if none.
size_t operand_length(const uint8_t* p, const uint8_t* end) {
  if (end - p >= 6 && rd16(p) == kOpPushInt) return 6;
  if (is_plain_load(p, end)) return 10;
  return 0;
}

// A jump at p (6 bytes) whose target lies inside the body.
bool target_inside(const uint8_t* p, const uint8_t* begin, const uint8_t* end) {
  const int64_t pos = (p + 6 - begin) + int64_t{rdi32(p + 2)};
  return pos >= 0 && pos < end - begin;
}

bool is_conditional_jump(const uint8_t* p, const uint8_t* begin, const uint8_t* end) {
  return end - p >= 6 && (rd16(p) == kOpJumpIfTrue || rd16(p) == kOpJumpIfFalse) &&
         target_inside(p, begin, end);
}

// The operator of a removed integer assignment to a variable at p, or -1.
int removed_assignment(const uint8_t* p, const uint8_t* end) {
  if (end - p < 10) return -1;
  const uint16_t op = rd16(p);
  const int a = int_assignment(op, kOpAssignBase);
  return a >= 0 && is_removed(op, kOpAssignBase) ? a : -1;
}

// How the single instruction at p runs, or kLeave.
uint8_t plain_kind(const uint8_t* p, const uint8_t* begin, const uint8_t* end) {
  const ptrdiff_t room = end - p;
  if (room < 2) return kLeave;
  const uint16_t op = rd16(p);
  switch (op) {
    case kOpPushInt:
      return room >= 6 ? kPushInt : kLeave;
    case kOpPushString:
      return room >= 4 && room >= 4 + rd16(p + 2) ? kPushString : kLeave;
    case kOpPop:
      return kPop;
    case kOpLoad: {
      if (room < 10) return kLeave;
      const uint16_t flags = flags_of(p);
      if ((flags & kLoadFlagsNotPlain) != 0 || (flags & 7) > 4) return kLeave;
      return (flags & 7) == 0 && names_local(p) ? kLoadLocal : kLoad;
    }
    case kOpJump:
      return room >= 6 && target_inside(p, begin, end) ? kJump : kLeave;
    case kOpJumpIfTrue:
    case kOpJumpIfFalse:
      return is_conditional_jump(p, begin, end) ? kJumpIf : kLeave;
    case kOpCall:
    case kOpCallPop:
      return room >= 12 ? kCall : kLeave;
    case kOpReturn:
      return kReturn;
    case kOpCheckArgs:
      return room >= 4 && room >= 4 + rd16(p + 2) ? kArgs : kLeave;
    case kOpElemLoad:
      return room >= 10 && (flags_of(p) & kElementFlagsNotPlain) == 0 && index_count(p) != 0
                 ? kElementLoad
                 : kLeave;
    case kOpLine:
      return room >= 4 ? kLine : kLeave;
    case kOpCallBuiltin:
    case kOpCallBuiltinPop:
      return room >= 8 ? kBuiltin : kLeave;
    default:
      break;
  }
  if (is_int_operator(op)) return kOperatorKinds[op];
  if (room < 10) return kLeave;
  if (const int a = int_assignment(op, kOpAssignBase); a >= 0) {
    return a == static_cast<int>(AssignOperator::kStore) ? kStore : kCompound;
  }
  if (int_assignment(op, kOpElemAssignBase) >= 0 && index_count(p) != 0) return kElementAssign;
  return kLeave;
}

// The fused element kind for `count` local index loads at p followed by an element
// instruction taking that many indices; kLeave when there is none.
uint8_t element_fusion(const uint8_t* p, const uint8_t* end) {
  for (int n = 1; n <= 3; ++n) {
    if (!is_local_load(p + 10 * (n - 1), end)) return kLeave;
    const uint8_t* e = p + 10 * n;
    if (end - e < 10 || index_count(e) != n) continue;
    const uint16_t op = rd16(e);
    if (op == kOpElemLoad && (flags_of(e) & kElementFlagsNotPlain) == 0) {
      return static_cast<uint8_t>(kFuseElementLoad1 + n - 1);
    }
    if (int_assignment(op, kOpElemAssignBase) >= 0) {
      return static_cast<uint8_t>(kFuseElementAssign1 + n - 1);
    }
  }
  return kLeave;
}

// A load of a string local, a string literal, their concatenation and its removed store into the
// same local: `t = t + "..."`.
bool is_local_concatenation(const uint8_t* p, const uint8_t* end) {
  if (end - p < 14 || rd16(p) != kOpLoad || !names_local(p) || (flags_of(p) & 0x071F) != 0x0200 ||
      rd16(p + 10) != kOpPushString) {
    return false;
  }
  const uint8_t* q = p + 14 + rd16(p + 12);
  return end - q >= 12 && rd16(q) == kOpAddString && rd16(q + 2) == kOpAssignPopString &&
         names_local(q + 2) && rd16(q + 10) == rd16(p + 8);
}

// How the fast path runs the instruction at p: a plain kind, a fused sequence, or kLeave. A
// fused sequence is only chosen where its first instruction has a plain kind of its own, which
// its handler falls back to, or where its handler leaves the fast path at once.
uint8_t shape_at(const uint8_t* p, const uint8_t* begin, const uint8_t* end) {
  if (is_local_concatenation(p, end)) return kFuseConcatLocal;
  const uint8_t plain = plain_kind(p, begin, end);
  if (plain == kLeave) return kLeave;
  if (plain == kPushString) {
    const uint8_t* q = p + 4 + rd16(p + 2);
    if (end - q >= 10 && names_local(q)) {
      if (rd16(q) == kOpAssignPopString) return kFuseString;
      if (rd16(q) == kOpAssignPopAddString) return kFuseConcat;
    }
    return plain;
  }
  if (plain == kLoad && (flags_of(p) & 7) != 0) {
    if (end - p >= 12 && rd16(p + 10) == kOpPop) return names_local(p) ? kFuseStepLocal : kFuseStep;
    return plain;
  }
  if (plain == kLoadLocal) {
    if (const uint8_t k = element_fusion(p, end); k != kLeave) return k;
  }
  const size_t first = operand_length(p, end);
  if (first == 0) return plain;
  const uint8_t* q = p + first;
  if (const int a = removed_assignment(q, end); a >= 0) {
    const bool add = a == static_cast<int>(AssignOperator::kAdd);
    if (names_local(q) && (first == 6 || names_local(p))) {
      if (!add) return kFuseAssignLocal;
      return first == 6 ? kFuseAddLiteralToLocal : kFuseAddLocalToLocal;
    }
    return add ? kFuseAddAssign : kFuseAssign;
  }
  if (first != 10) return plain;
  const size_t second = operand_length(q, end);
  if (second == 0) return plain;
  q += second;
  if (end - q < 2 || !is_int_operator(rd16(q))) return plain;
  const uint16_t op = rd16(q);
  const bool locals = names_local(p) && (second == 6 || names_local(p + 10));
  q += 2;
  if (is_conditional_jump(q, begin, end)) {
    if (locals && op == kOpLtInt && second == 10) return kFuseBranchLtLocal;
    if (locals && op == kOpLtInt && rd16(q) == kOpJumpIfFalse) return kFuseBranchLtLiteral;
    if (locals) return kFuseBranchLocal;
    switch (op) {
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
      if (op == kOpAddInt) return second == 10 ? kFuseStoreAddLocal : kFuseStoreAddLiteral;
      if (op == kOpSubInt) return second == 10 ? kFuseStoreSubLocal : kFuseStoreSubLiteral;
      return kFuseStoreLocal;
    }
    return op == kOpAddInt ? kFuseStoreAdd : op == kOpSubInt ? kFuseStoreSub : kFuseStore;
  }
  if (locals && op == kOpAddInt) return second == 10 ? kFusePushAddLocal : kFusePushAddLiteral;
  if (locals) return kFusePushLocal;
  return op == kOpAddInt ? kFusePushAdd : op == kOpSubInt ? kFusePushSub : kFusePush;
}

// The same, and two local loads in a row where neither starts a longer shape.
uint8_t analyse(const uint8_t* p, const uint8_t* begin, const uint8_t* end) {
  const uint8_t kind = shape_at(p, begin, end);
  if (kind == kLoadLocal && shape_at(p + 10, begin, end) == kLoadLocal) return kLoad2Local;
  return kind;
}

// ---- Integer semantics, inlined into each handler so that its branches are its own ----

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

// The operator of an integer assignment opcode of the family at `base`, which the analysis saw.
inline AssignOperator assign_operator(uint16_t op, uint16_t base) {
  const int rel = is_removed(op, base) ? op - base - kOpPopDelta : op - base;
  return static_cast<AssignOperator>(rel / kOpsPerOperator);
}

// An assignment to an integer variable; the value the expression gives. A remainder by 0 leaves
// the variable as it was and gives 0.
[[gnu::always_inline]] inline int32_t assign_variable(AssignOperator a, int32_t& var, int32_t val) {
  switch (a) {
    case AssignOperator::kStore:
      return var = val;
    case AssignOperator::kMul:
      return var = wrap_mul(var, val);
    case AssignOperator::kDiv:
      return var = script_div(var, val);
    case AssignOperator::kMod:
      if (val == 0) return 0;
      return var = script_mod(var, val);
    case AssignOperator::kAdd:
      return var = wrap_add(var, val);
    case AssignOperator::kSub:
      return var = wrap_sub(var, val);
    case AssignOperator::kShl:
      return var = script_shl(var, val);
    case AssignOperator::kShr:
      return var = script_shr(var, val);
    case AssignOperator::kBitAnd:
      return var &= val;
    case AssignOperator::kXor:
      return var ^= val;
    default:
      return var |= val;  // kBitOr
  }
}

// The same for an element, which a remainder by 0 sets to 0.
[[gnu::always_inline]] inline int32_t assign_element(AssignOperator a, int32_t& e, int32_t val) {
  if (a == AssignOperator::kMod) return e = script_mod(e, val);
  return assign_variable(a, e, val);
}

// An index wrapped into its extent (which is above 0).
[[gnu::always_inline]] inline int64_t wrap_index(int32_t x, int32_t extent) {
  if (static_cast<uint32_t>(x) < static_cast<uint32_t>(extent)) return x;
  int32_t r = x % extent;
  if (r < 0) r += extent;
  return r;
}

// An integer array whose elements the fast path may address.
inline bool plain_int_array(const ScriptValue* v) {
  if (!v || v->type != kTypeIntArray) return false;
  const ScriptArray& a = *v->a;
  return a.element == kTypeInt && a.extent1 > 0 && a.extent2 > 0 && a.extent3 > 0;
}

// The element that n integer indices just below `end` name (topmost first); false when an index
// is not an integer.
inline bool stack_element(const ScriptValue* end, int n, const ScriptArray& a, int64_t& k) {
  const int32_t extents[3] = {a.extent1, a.extent2, a.extent3};
  int64_t scale = 1;
  k = 0;
  for (int i = 0; i < n; ++i) {
    const ScriptValue& x = end[-1 - i];
    if (x.type != kTypeInt) return false;
    k += wrap_index(x.i, extents[i]) * scale;
    scale *= extents[i];
  }
  return true;
}

// The text a string literal instruction at p pushes: its bytes without a final zero.
inline std::string_view literal_text(const uint8_t* p) {
  const uint16_t len = rd16(p + 2);
  const size_t n = (len > 0 && p[4 + len - 1] == 0) ? len - 1u : len;
  return {reinterpret_cast<const char*>(p + 4), n};
}

}  // namespace

void run_fast(Engine& engine, ScriptThread& t, uint64_t& budget_out) {
  Interp& in = engine.interp;
  // One entry per Fast value, in the same order.
  static const void* const kLabels[] = {&&analyse_here,
                                        &&leave,
                                        &&push_int,
                                        &&push_string,
                                        &&pop,
                                        &&load,
                                        &&load_local,
                                        &&load2_local,
                                        &&store,
                                        &&compound,
                                        &&jump,
                                        &&jump_if,
                                        &&call,
                                        &&ret,
                                        &&args,
                                        &&element_load,
                                        &&element_assign,
                                        &&line,
                                        &&builtin,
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
                                        &&fuse_branch_local,
                                        &&fuse_branch_lt_local,
                                        &&fuse_branch_lt_literal,
                                        &&fuse_store_local,
                                        &&fuse_store_add_local,
                                        &&fuse_store_add_literal,
                                        &&fuse_store_sub_local,
                                        &&fuse_store_sub_literal,
                                        &&fuse_push_local,
                                        &&fuse_push_add_local,
                                        &&fuse_push_add_literal,
                                        &&fuse_assign,
                                        &&fuse_add_assign,
                                        &&fuse_assign_local,
                                        &&fuse_add_local_to_local,
                                        &&fuse_add_literal_to_local,
                                        &&fuse_step,
                                        &&fuse_step_local,
                                        &&fuse_element_load1,
                                        &&fuse_element_load2,
                                        &&fuse_element_load3,
                                        &&fuse_element_assign1,
                                        &&fuse_element_assign2,
                                        &&fuse_element_assign3,
                                        &&fuse_string,
                                        &&fuse_concat,
                                        &&fuse_concat_local,
                                        &&jump_to_loop_test};
  static_assert(std::size(kLabels) == kFastCount);

  CallFrame* f = &t.frame();
  uint8_t* pc = f->code;
  Body* body = f->body;
  if (!pc || !body || pc < body->begin() || pc > body->end()) return;
  // The body's table of how each offset runs, made on first use.
  auto fast_table = [](Body* b) {
    if (!b->fast) b->fast = std::make_unique<uint8_t[]>(size_t{b->size} + 1);
    return b->fast.get();
  };
  const uint8_t* begin = body->begin();
  const uint8_t* end = body->end();
  uint8_t* kinds = fast_table(body);
  // kinds[pc - begin] in one addition, for the dispatch.
  uintptr_t kinds_at = reinterpret_cast<uintptr_t>(kinds) - reinterpret_cast<uintptr_t>(begin);
  int32_t top = f->top;
  int32_t base = f->base;
  uint64_t budget = budget_out;
  // Only built-ins grow the stack or add variables; the fast path takes these again after one.
  ScriptValue* stk = nullptr;
  int32_t cap = 0;
  ScriptValue* globals = nullptr;
  uint32_t global_count = 0;
  ScriptValue* persistent = nullptr;
  uint32_t persistent_count = 0;
  ScriptValue* thread_vars = nullptr;
  uint32_t thread_var_count = 0;
  auto take_tables = [&] {
    stk = t.stack.data();
    cap = static_cast<int32_t>(t.stack.size());
    globals = in.globals.entries.data();
    global_count = static_cast<uint32_t>(in.globals.entries.size());
    persistent = in.persistent.entries.data();
    persistent_count = static_cast<uint32_t>(in.persistent.entries.size());
    thread_vars = t.variables.entries.data();
    thread_var_count = static_cast<uint32_t>(t.variables.entries.size());
  };
  take_tables();

  // The variable an operand names when the fast path may use it: a local inside the frame, a
  // global / persistent variable whose position cache hits, a thread variable (searched, as the
  // general path does). `operand` is the flags word.
  auto cell = [&](const uint8_t* operand) -> ScriptValue* {
    const uint32_t scope = (rd16(operand) >> 5) & 7;
    const int32_t slot = static_cast<int16_t>(rd16(operand + 6));
    // Locals first: they are what loops use most.
    if (scope == kScopeLocal) {
      const uint32_t i = static_cast<uint32_t>(base + slot);
      return i < static_cast<uint32_t>(top) ? &stk[i] : nullptr;
    }
    const uint32_t hash = rd32(operand + 2);
    if (scope == kScopeGlobal) {
      if (static_cast<uint32_t>(slot) >= global_count) return nullptr;
      return globals[slot].hash == hash ? &globals[slot] : nullptr;
    }
    if (scope == kScopeThread) {
      for (uint32_t i = 0; i < thread_var_count; ++i) {
        if (thread_vars[i].hash == hash) return &thread_vars[i];
      }
      return nullptr;
    }
    if (scope == kScopePersistent) {
      if (static_cast<uint32_t>(slot) >= persistent_count) return nullptr;
      return persistent[slot].hash == hash ? &persistent[slot] : nullptr;
    }
    return nullptr;
  };
  // The local an operand names, for sequences whose operands the analysis saw to be locals.
  auto local = [&](const uint8_t* operand) -> ScriptValue* {
    const uint32_t i = static_cast<uint32_t>(base + static_cast<int16_t>(rd16(operand + 6)));
    return i < static_cast<uint32_t>(top) ? &stk[i] : nullptr;
  };
  // The target of a jump at p, which the analysis saw inside the body.
  auto target = [](uint8_t* p) { return p + 6 + rdi32(p + 2); };
  // Loops and calls spend the budget, so that a script that never yields still ends its turn.
  auto spend = [&]() -> bool {
    if (budget == 0) return true;
    if (budget <= 1) return false;
    --budget;
    return true;
  };
  // Back to the frame that is now the thread's current one (its body is not null).
  auto enter_frame = [&] {
    f = &t.frame();
    if (f->body != body) {
      body = f->body;
      begin = body->begin();
      end = body->end();
      kinds = fast_table(body);
      kinds_at = reinterpret_cast<uintptr_t>(kinds) - reinterpret_cast<uintptr_t>(begin);
    }
    pc = f->code;
    top = f->top;
    base = f->base;
  };

#define VOSTEL_DISPATCH() \
  goto* kLabels[*reinterpret_cast<const uint8_t*>(kinds_at + reinterpret_cast<uintptr_t>(pc))]
// Writes the state back before a call that may end the program or look at the frame.
#define VOSTEL_FLUSH() \
  f->code = pc;        \
  f->top = top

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

analyse_here : {
  uint8_t kind = analyse(pc, begin, end);
  if (kind == kJump) {
    // A jump back to the test of a counting loop runs the test at once.
    const uint8_t* to = target(pc);
    uint8_t& there = kinds[to - begin];
    if (there == kUnknown) there = analyse(to, begin, end);
    if (there == kFuseBranchLtLiteral) kind = kJumpToLoopTest;
  }
  kinds[pc - begin] = kind;
  VOSTEL_DISPATCH();
}

push_int:
  if (top >= cap) goto leave;
  stk[top].type = kTypeInt;
  stk[top].i = rdi32(pc + 2);
  ++top;
  pc += 6;
  VOSTEL_DISPATCH();

push_string : {
  if (top >= cap) goto leave;
  VOSTEL_FLUSH();
  ScriptValue v;
  v.type = kTypeString;
  v.s = string_from(engine, literal_text(pc));
  stk[top] = v;
  ++top;
  pc += 4 + rd16(pc + 2);
  VOSTEL_DISPATCH();
}

pop:
  if (top <= base || stk[top - 1].type > kTypeFloat) goto leave;
  --top;
  pc += 2;
  VOSTEL_DISPATCH();

load : {
  if (top >= cap) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!v || v->type != kTypeInt) goto leave;
  const int32_t taken = load_increment(v->i, flags_of(pc) & 7);
  stk[top].type = kTypeInt;
  stk[top].i = taken;
  ++top;
  pc += 10;
  VOSTEL_DISPATCH();
}

load_local : {
  const ScriptValue* v = local(pc + 2);
  if (!v || v->type != kTypeInt || top >= cap) goto leave;
  stk[top].type = kTypeInt;
  stk[top].i = v->i;
  ++top;
  pc += 10;
  VOSTEL_DISPATCH();
}

load2_local : {
  const ScriptValue* a = local(pc + 2);
  const ScriptValue* b = local(pc + 12);
  if (!a || !b || (a->type | b->type) != kTypeInt || top + 1 >= cap) goto load_local;
  stk[top].type = kTypeInt;
  stk[top].i = a->i;
  stk[top + 1].type = kTypeInt;
  stk[top + 1].i = b->i;
  top += 2;
  pc += 20;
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
  const int32_t r = assign_variable(assign_operator(op, kOpAssignBase), v->i, stk[top - 1].i);
  if (is_removed(op, kOpAssignBase)) {
    --top;
  } else {
    stk[top - 1].i = r;
  }
  pc += 10;
  VOSTEL_DISPATCH();
}

jump : {
  uint8_t* to = target(pc);
  if (to <= pc && !spend()) goto leave;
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
    uint8_t* to = target(pc);
    if (to <= pc && !spend()) goto leave;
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
  enter_frame();
  VOSTEL_DISPATCH();
}

ret : {
  if (t.depth == 0 || f->exit_target) goto leave;
  CallFrame& caller = t.frames[static_cast<size_t>(t.depth - 1)];
  if (!caller.code || !caller.body) goto leave;
  const int32_t c = caller.top;
  if (top <= c) goto leave;
  const bool discard = caller.discard != 0;
  const int32_t dropped_end = discard ? top : top - 1;
  for (int32_t i = c; i < dropped_end; ++i) {
    if (stk[i].type > kTypeFloat) value_destroy(stk[i]);
  }
  if (!discard && top - 1 != c) {
    stk[c] = stk[top - 1];
    stk[top - 1].type = kTypeInt;
  }
  caller.top = discard ? c : c + 1;
  f->code = pc + 2;
  --t.depth;
  enter_frame();
  if (pc < begin || pc > end) goto leave;
  VOSTEL_DISPATCH();
}

args : {
  // Only the plain case: the count below the frame says at least the declared arguments, which
  // lie below it (the first on top), each of the declared type.
  const uint32_t n = rd16(pc + 2);
  if (static_cast<uint32_t>(base) <= n) goto leave;
  const ScriptValue* arg = &stk[base - 1];
  if (arg->type != kTypeInt || arg->i < static_cast<int32_t>(n)) goto leave;
  for (const uint8_t *type = pc + 4, *types_end = pc + 4 + n; type != types_end; ++type) {
    --arg;
    if (*type != arg->type) goto leave;
  }
  pc += 4 + n;
  VOSTEL_DISPATCH();
}

element_load : {
  const int n = index_count(pc);
  if (top - base < n) goto leave;
  const ScriptValue* v = cell(pc + 2);
  if (!plain_int_array(v)) goto leave;
  const ScriptArray& a = *v->a;
  int64_t k = 0;
  if (!stack_element(&stk[top], n, a, k)) goto leave;
  top -= n;
  stk[top].type = kTypeInt;
  stk[top].i = a.ints()[k];
  ++top;
  pc += 10;
  VOSTEL_DISPATCH();
}

element_assign : {
  const int n = index_count(pc);
  if (top - base < n + 1) goto leave;
  ScriptValue* v = cell(pc + 2);
  if (!plain_int_array(v) || stk[top - 1 - n].type != kTypeInt) goto leave;
  ScriptArray& a = *v->a;
  int64_t k = 0;
  if (!stack_element(&stk[top], n, a, k)) goto leave;
  top -= n;
  const uint16_t op = rd16(pc);
  const int32_t r =
      assign_element(assign_operator(op, kOpElemAssignBase), a.ints()[k], stk[top - 1].i);
  if (is_removed(op, kOpElemAssignBase)) {
    --top;
  } else {
    stk[top - 1].i = r;
  }
  pc += 10;
  VOSTEL_DISPATCH();
}

line : {
  // A debugger may stop here and look at the frame: the general path serves it.
  if (engine.debugger->attached()) goto leave;
  const int32_t number = rd16(pc + 2);
  f->line = number;
  if (t.id == 0) mark_line(engine, number);
  pc += 4;
  VOSTEL_DISPATCH();
}

builtin : {
  VOSTEL_FLUSH();
  const int32_t depth = t.depth;
  Ctx c{engine, in, &t, f, pc + 2, end};
  exec_builtin(c, rd16(pc) == kOpCallBuiltinPop);
  // A built-in may end the turn, switch or end threads, or open a frame: the general loop
  // takes over then.
  if (in.turn_end != kTurnRun || in.thread != &t || !in.threads.alive(&t) || t.depth != depth) {
    budget_out = budget;
    return;
  }
  if (!t.frame().code || !t.frame().body) {
    budget_out = budget;
    return;
  }
  enter_frame();
  take_tables();
  if (pc < begin || pc > end) goto leave;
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

  // ---- Fused expressions.

// The two operands of a fused expression: the variable x and the literal or variable y; q ends
// up after the operator. OPERANDS_ANY reads them through `cell`, OPERANDS_LOCALS through `local`,
// both looking at the form of y; OPERANDS_LOCAL_LOCAL and OPERANDS_LOCAL_LITERAL know it.
#define VOSTEL_OPERANDS(CELL)                   \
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
#define OPERANDS_ANY VOSTEL_OPERANDS(cell)
#define OPERANDS_LOCALS VOSTEL_OPERANDS(local)
#define OPERANDS_LOCAL_LOCAL                                      \
  const ScriptValue* fa = local(pc + 2);                          \
  const ScriptValue* fb = local(pc + 12);                         \
  if (!fa || !fb || (fa->type | fb->type) != kTypeInt) goto load; \
  const int32_t x = fa->i;                                        \
  const int32_t y = fb->i;                                        \
  const uint8_t* q = pc + 22
#define OPERANDS_LOCAL_LITERAL                \
  const ScriptValue* fa = local(pc + 2);      \
  if (!fa || fa->type != kTypeInt) goto load; \
  const int32_t x = fa->i;                    \
  const int32_t y = rdi32(pc + 12);           \
  const uint8_t* q = pc + 18

// The conditional jump at q after a test of `truth`.
#define VOSTEL_BRANCH(truth_expr, FALLBACK)          \
  {                                                  \
    const bool truth = (truth_expr);                 \
    if (truth == (rd16(q) == kOpJumpIfTrue)) {       \
      uint8_t* to = target(const_cast<uint8_t*>(q)); \
      if (to <= pc && !spend()) goto FALLBACK;       \
      pc = to;                                       \
    } else {                                         \
      pc = const_cast<uint8_t*>(q) + 6;              \
    }                                                \
    VOSTEL_DISPATCH();                               \
  }

#define VOSTEL_FUSE_BRANCH(label, OPERANDS, truth_expr) \
  label : {                                             \
    OPERANDS;                                           \
    VOSTEL_BRANCH(truth_expr, load)                     \
  }

#define VOSTEL_FUSE_STORE(label, OPERANDS, CELL, expr) \
  label : {                                            \
    OPERANDS;                                          \
    ScriptValue* z = CELL(q + 2);                      \
    if (!z || z->type > kTypeFloat) goto load;         \
    z->type = kTypeInt;                                \
    z->i = (expr);                                     \
    pc = const_cast<uint8_t*>(q) + 10;                 \
    VOSTEL_DISPATCH();                                 \
  }

#define VOSTEL_FUSE_PUSH(label, OPERANDS, expr) \
  label : {                                     \
    OPERANDS;                                   \
    if (top >= cap) goto load;                  \
    stk[top].type = kTypeInt;                   \
    stk[top].i = (expr);                        \
    ++top;                                      \
    pc = const_cast<uint8_t*>(q);               \
    VOSTEL_DISPATCH();                          \
  }

  VOSTEL_FUSE_BRANCH(fuse_branch, OPERANDS_ANY, int_operator(rd16(q - 2), x, y) != 0)
  VOSTEL_FUSE_BRANCH(fuse_branch_lt, OPERANDS_ANY, x < y)
  VOSTEL_FUSE_BRANCH(fuse_branch_le, OPERANDS_ANY, x <= y)
  VOSTEL_FUSE_BRANCH(fuse_branch_gt, OPERANDS_ANY, x > y)
  VOSTEL_FUSE_BRANCH(fuse_branch_ge, OPERANDS_ANY, x >= y)
  VOSTEL_FUSE_BRANCH(fuse_branch_eq, OPERANDS_ANY, x == y)
  VOSTEL_FUSE_BRANCH(fuse_branch_ne, OPERANDS_ANY, x != y)
  VOSTEL_FUSE_STORE(fuse_store, OPERANDS_ANY, cell, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_STORE(fuse_store_add, OPERANDS_ANY, cell, wrap_add(x, y))
  VOSTEL_FUSE_STORE(fuse_store_sub, OPERANDS_ANY, cell, wrap_sub(x, y))
  VOSTEL_FUSE_PUSH(fuse_push, OPERANDS_ANY, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_PUSH(fuse_push_add, OPERANDS_ANY, wrap_add(x, y))
  VOSTEL_FUSE_PUSH(fuse_push_sub, OPERANDS_ANY, wrap_sub(x, y))
  VOSTEL_FUSE_BRANCH(fuse_branch_local, OPERANDS_LOCALS, int_operator(rd16(q - 2), x, y) != 0)
  VOSTEL_FUSE_BRANCH(fuse_branch_lt_local, OPERANDS_LOCAL_LOCAL, x < y)
  VOSTEL_FUSE_STORE(fuse_store_local, OPERANDS_LOCALS, local, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_STORE(fuse_store_add_local, OPERANDS_LOCAL_LOCAL, local, wrap_add(x, y))
  VOSTEL_FUSE_STORE(fuse_store_add_literal, OPERANDS_LOCAL_LITERAL, local, wrap_add(x, y))
  VOSTEL_FUSE_STORE(fuse_store_sub_local, OPERANDS_LOCAL_LOCAL, local, wrap_sub(x, y))
  VOSTEL_FUSE_STORE(fuse_store_sub_literal, OPERANDS_LOCAL_LITERAL, local, wrap_sub(x, y))
  VOSTEL_FUSE_PUSH(fuse_push_local, OPERANDS_LOCALS, int_operator(rd16(q - 2), x, y))
  VOSTEL_FUSE_PUSH(fuse_push_add_local, OPERANDS_LOCAL_LOCAL, wrap_add(x, y))
  VOSTEL_FUSE_PUSH(fuse_push_add_literal, OPERANDS_LOCAL_LITERAL, wrap_add(x, y))

fuse_branch_lt_literal : {
  const ScriptValue* x = local(pc + 2);
  if (!x || x->type != kTypeInt) goto load;
  if (x->i < rdi32(pc + 12)) {
    pc += 24;
  } else {
    uint8_t* to = target(pc + 18);
    if (to <= pc && !spend()) goto load;
    pc = to;
  }
  VOSTEL_DISPATCH();
}

jump_to_loop_test : {
  uint8_t* to = target(pc);
  if (to <= pc && !spend()) goto leave;
  pc = to;
  goto fuse_branch_lt_literal;
}

// ---- Statements.

// The operand a statement starts with, a literal or a plain load through CELL: y gets its value,
// q the instruction after it.
#define VOSTEL_STATEMENT_OPERAND(CELL)          \
  const uint8_t* q = pc;                        \
  int32_t y = 0;                                \
  if (rd16(q) == kOpPushInt) {                  \
    y = rdi32(q + 2);                           \
    q += 6;                                     \
  } else {                                      \
    const ScriptValue* fb = CELL(q + 2);        \
    if (!fb || fb->type != kTypeInt) goto load; \
    y = fb->i;                                  \
    q += 10;                                    \
  }

// x op= y with the result removed; a plain store also takes a float variable.
#define VOSTEL_FUSE_ASSIGN(label, CELL, ASSIGN)                                             \
  label : {                                                                                 \
    VOSTEL_STATEMENT_OPERAND(CELL);                                                         \
    ScriptValue* z = CELL(q + 2);                                                           \
    const AssignOperator a = assign_operator(rd16(q), kOpAssignBase);                       \
    if (!z || (a == AssignOperator::kStore ? z->type > kTypeFloat : z->type != kTypeInt)) { \
      if (q == pc + 6) goto push_int;                                                       \
      goto load;                                                                            \
    }                                                                                       \
    z->type = kTypeInt;                                                                     \
    ASSIGN;                                                                                 \
    pc = const_cast<uint8_t*>(q) + 10;                                                      \
    VOSTEL_DISPATCH();                                                                      \
  }

  VOSTEL_FUSE_ASSIGN(fuse_assign, cell, assign_variable(a, z->i, y))
  VOSTEL_FUSE_ASSIGN(fuse_add_assign, cell, z->i = wrap_add(z->i, y))
  VOSTEL_FUSE_ASSIGN(fuse_assign_local, local, assign_variable(a, z->i, y))

fuse_add_local_to_local : {
  const ScriptValue* b = local(pc + 2);
  ScriptValue* z = local(pc + 12);
  if (!b || !z || (b->type | z->type) != kTypeInt) goto load;
  z->i = wrap_add(z->i, b->i);
  pc += 20;
  VOSTEL_DISPATCH();
}

fuse_add_literal_to_local : {
  ScriptValue* z = local(pc + 8);
  if (!z || z->type != kTypeInt) goto push_int;
  z->i = wrap_add(z->i, rdi32(pc + 2));
  pc += 16;
  VOSTEL_DISPATCH();
}

// x++, ++x, x--, --x as statements: the loaded value is popped at once.
#define VOSTEL_FUSE_STEP(label, CELL)                        \
  label : {                                                  \
    ScriptValue* v = CELL(pc + 2);                           \
    if (!v || v->type != kTypeInt) goto load;                \
    v->i = wrap_add(v->i, (flags_of(pc) & 1) != 0 ? 1 : -1); \
    pc += 12;                                                \
    VOSTEL_DISPATCH();                                       \
  }

  VOSTEL_FUSE_STEP(fuse_step, cell)
  VOSTEL_FUSE_STEP(fuse_step_local, local)

// The element that n local index loads at pc name in the array operand of the element
// instruction e (the last load is the first index); the handler falls back to its first load.
#define VOSTEL_LOCAL_ELEMENT(n)                                         \
  const uint8_t* e = pc + 10 * (n);                                     \
  ScriptValue* v = cell(e + 2);                                         \
  if (!plain_int_array(v)) goto load;                                   \
  ScriptArray& arr = *v->a;                                             \
  int64_t k = 0;                                                        \
  {                                                                     \
    const int32_t extents[3] = {arr.extent1, arr.extent2, arr.extent3}; \
    int64_t scale = 1;                                                  \
    for (int i = 0; i < (n); ++i) {                                     \
      const ScriptValue* x = local(pc + 10 * ((n)-1 - i) + 2);          \
      if (!x || x->type != kTypeInt) goto load;                         \
      k += wrap_index(x->i, extents[i]) * scale;                        \
      scale *= extents[i];                                              \
    }                                                                   \
  }

#define VOSTEL_FUSE_ELEMENT_LOAD(label, n) \
  label : {                                \
    if (top >= cap) goto load;             \
    VOSTEL_LOCAL_ELEMENT(n);               \
    stk[top].type = kTypeInt;              \
    stk[top].i = arr.ints()[k];            \
    ++top;                                 \
    pc = const_cast<uint8_t*>(e) + 10;     \
    VOSTEL_DISPATCH();                     \
  }

#define VOSTEL_FUSE_ELEMENT_ASSIGN(label, n)                                                   \
  label : {                                                                                    \
    if (top <= base || stk[top - 1].type != kTypeInt) goto load;                               \
    VOSTEL_LOCAL_ELEMENT(n);                                                                   \
    const uint16_t op = rd16(e);                                                               \
    const int32_t r =                                                                          \
        assign_element(assign_operator(op, kOpElemAssignBase), arr.ints()[k], stk[top - 1].i); \
    if (is_removed(op, kOpElemAssignBase)) {                                                   \
      --top;                                                                                   \
    } else {                                                                                   \
      stk[top - 1].i = r;                                                                      \
    }                                                                                          \
    pc = const_cast<uint8_t*>(e) + 10;                                                         \
    VOSTEL_DISPATCH();                                                                         \
  }

  VOSTEL_FUSE_ELEMENT_LOAD(fuse_element_load1, 1)
  VOSTEL_FUSE_ELEMENT_LOAD(fuse_element_load2, 2)
  VOSTEL_FUSE_ELEMENT_LOAD(fuse_element_load3, 3)
  VOSTEL_FUSE_ELEMENT_ASSIGN(fuse_element_assign1, 1)
  VOSTEL_FUSE_ELEMENT_ASSIGN(fuse_element_assign2, 2)
  VOSTEL_FUSE_ELEMENT_ASSIGN(fuse_element_assign3, 3)

fuse_string : {
  uint8_t* q = pc + 4 + rd16(pc + 2);
  ScriptValue* z = local(q + 2);
  if (!z) goto push_string;
  VOSTEL_FLUSH();
  ScriptValue v;
  v.hash = rd32(q + 4);
  v.type = kTypeString;
  v.scope = kScopeLocal;
  v.s = string_from(engine, literal_text(pc));
  value_destroy(*z);
  *z = v;
  pc = q + 10;
  VOSTEL_DISPATCH();
}

fuse_concat : {
  uint8_t* q = pc + 4 + rd16(pc + 2);
  ScriptValue* z = local(q + 2);
  if (!z || z->type != kTypeString) goto push_string;
  VOSTEL_FLUSH();
  ScriptString* joined = string_concat(engine, z->s->view(), literal_text(pc));
  string_unref(z->s);
  z->s = joined;
  pc = q + 10;
  VOSTEL_DISPATCH();
}

fuse_concat_local : {
  ScriptValue* z = local(pc + 2);
  if (!z || z->type != kTypeString) goto leave;
  const uint8_t* literal = pc + 10;
  VOSTEL_FLUSH();
  ScriptString* joined = string_concat(engine, z->s->view(), literal_text(literal));
  string_unref(z->s);
  z->s = joined;
  pc += 10 + 4 + rd16(literal + 2) + 2 + 10;
  VOSTEL_DISPATCH();
}

#undef VOSTEL_FUSE_ELEMENT_ASSIGN
#undef VOSTEL_FUSE_ELEMENT_LOAD
#undef VOSTEL_LOCAL_ELEMENT
#undef VOSTEL_FUSE_STEP
#undef VOSTEL_FUSE_ASSIGN
#undef VOSTEL_STATEMENT_OPERAND
#undef VOSTEL_FUSE_PUSH
#undef VOSTEL_FUSE_STORE
#undef VOSTEL_FUSE_BRANCH
#undef VOSTEL_BRANCH
#undef OPERANDS_LOCAL_LITERAL
#undef OPERANDS_LOCAL_LOCAL
#undef OPERANDS_LOCALS
#undef OPERANDS_ANY
#undef VOSTEL_OPERANDS
#undef VOSTEL_INT_OP
#undef VOSTEL_FLUSH
#undef VOSTEL_DISPATCH

leave:
  f->code = pc;
  f->top = top;
  budget_out = budget;
}

}  // namespace vostel::exec
