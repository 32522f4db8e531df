// Variable instructions: loads, element loads, locals, assignments to variables and to array
// elements.
#include "common/encoding.h"
#include "script/exec_internal.h"
#include "script/opcodes.h"
#include "script/report.h"

namespace vostel::exec {
namespace {

// Two flag bytes, the four-byte hash at ops + 2, and two slot bytes from ops + 6.
constexpr uint32_t kTripleSize = 8;

// The variable operand: flags, name hash and the 16-bit slot (a cache, or a local's slot).
struct Triple {
  // Bits 0-2 hold inc, 3-4 unary, 5-7 scope, 8-10 type and 11-12 the index count. For example,
  // 0x0901 is inc 1, type 1, one index.
  uint16_t flags;
  uint32_t hash;
  // Points at the slot bytes inside the body itself; it is handed to var_find and var_store.
  uint8_t* slot;

  int inc() const { return flags & 7; }
  int unary() const { return (flags >> 3) & 3; }
  uint8_t scope() const { return static_cast<uint8_t>((flags >> 5) & 7); }
  uint8_t type() const { return static_cast<uint8_t>((flags >> 8) & 7); }
  int indices() const { return (flags >> 11) & 3; }
};

// Reads the operand; false (after the fault report) when it runs past the body.
bool read_triple(Ctx& c, Triple& out) {
  if (!c.operands(kTripleSize)) {
    fault(c, "命令の途中でコードが終わっています");
    return false;
  }
  out = {rd16(c.ops), rd32(c.ops + 2), c.ops + 6};
  // The frame's code moves past the operand before anything else can fail, so execution resumes
  // after this instruction however it ends.
  c.f->code = c.ops + kTripleSize;
  // Only an upper bound is checked: any scope code up to kScopeLocal passes.
  if (out.scope() > kScopeLocal) {
    fault(c, "変数のスコープが不正です");
    return false;
  }
  return true;
}

void report_type_mismatch(Ctx& c) {
  script_error(c.engine, sjis("発見した変数のタイプが違うエラー\nスタックに積まれて居ないのに参照し"
                              "たんではないか？"));
}

void report_bad_local(Ctx& c) { fault(c, "ローカル変数の位置がスタックの外です"); }

// The variable, made with the default value of `type` when it does not exist yet. nullptr only
// for a local slot outside the frame (reported).
ScriptValue* find_or_create(Ctx& c, const Triple& tr, uint8_t type) {
  // An existing variable is returned whatever its type. A missing non-local is created with the
  // default of the requested type, tagged with the hash and scope, and stored through the slot. A
  // local must already be on the stack.
  if (ScriptValue* v = var_find(c.engine, tr.scope(), tr.hash, tr.slot)) return v;
  if (tr.scope() == kScopeLocal) {
    report_bad_local(c);
    return nullptr;
  }
  ScriptValue d = default_value(c.engine, type);
  d.hash = tr.hash;
  d.scope = tr.scope();
  return var_store(c.engine, d, tr.slot);
}

// Increment modes and unary operators of loads, on an integer held somewhere.
int32_t load_int(int32_t& held, int inc, int unary) {
  const int32_t taken = load_increment(held, inc);
  switch (unary) {
    case 1:
      return wrap_sub(0, taken);
    case 2:
      return taken == 0 ? 1 : 0;
    case 3:
      return ~taken;
    default:
      return taken;
  }
}

// The same increment modes as for integers, stepping by 1.0. Of the unary codes, only negation (1)
// has an effect here.
float load_float(float& held, int inc, int unary) {
  float taken = held;
  switch (inc) {
    case 1:
      taken = held = held + 1.0f;
      break;
    case 2:
      taken = held = held - 1.0f;
      break;
    case 3:
      held = held + 1.0f;
      break;
    case 4:
      held = held - 1.0f;
      break;
    default:
      break;
  }
  return unary == 1 ? -taken : taken;
}

// The pushed copy takes its own reference, so dropping it later leaves the variable's object
// alive.
void push_copy(Ctx& c, ScriptValue v) {
  value_ref(v);
  v.scope = kScopeLocal;
  c.push() = v;
}

// Reads the operand, finds or creates the variable, and checks its type. It then pushes the value
// after any increment and unary operator; strings and arrays are pushed as referenced copies.
void exec_load(Ctx& c) {
  Triple tr;
  if (!read_triple(c, tr)) return;
  const uint8_t type = tr.type();
  if (type > kTypeStringArray) return fault(c, "変数の型が不正です");
  ScriptValue* var = find_or_create(c, tr, type);
  if (!var) return;
  // A float load also accepts an integer variable; every other load needs the exact type.
  const bool mismatch =
      type == kTypeFloat ? (var->type != kTypeInt && var->type != kTypeFloat) : var->type != type;
  if (mismatch) {
    report_type_mismatch(c);
    var = var_find(c.engine, tr.scope(), tr.hash, tr.slot);
    if (!var) return report_bad_local(c);
    // On a mismatch the value is pushed as found, with no increment or unary operator applied.
    return push_copy(c, *var);  // on with the value as found
  }
  if (type == kTypeInt) {
    const int32_t v = load_int(var->i, tr.inc(), tr.unary());
    c.push() = ScriptValue::of_int(v);
  } else if (type == kTypeFloat) {
    float v = 0.0f;
    if (var->type == kTypeFloat) {
      v = load_float(var->f, tr.inc(), tr.unary());
    } else {
      // A float load of an integer variable: counted in the variable's own type.
      v = static_cast<float>(load_int(var->i, tr.inc(), 0));
      if (tr.unary() == 1) v = -v;
    }
    c.push() = ScriptValue::of_float(v);
  } else {
    push_copy(c, *var);
  }
}

// The element the indices on top of the stack name (topmost first), the indices removed.
uint32_t take_element(Ctx& c, const ScriptArray& a, int count) {
  const int32_t extents[3] = {a.extent1, a.extent2, a.extent3};
  int64_t index[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const int64_t e = extents[i];
    int64_t r = int_of(c.top(i)) % e;
    if (r < 0) r += e;
    index[i] = r;
  }
  // The indices are dropped only after all of them are read. The offset is computed in 64 bits
  // before the cast.
  c.drop(count);
  return static_cast<uint32_t>(index[0] + index[1] * a.extent1 +
                               index[2] * int64_t{a.extent1} * a.extent2);
}

// Finds the array variable of an element instruction. nullptr after a report (the indices are
// then still on the stack).
ScriptArray* find_array(Ctx& c, const Triple& tr, uint8_t element) {
  const uint8_t array_type = static_cast<uint8_t>(element + kTypeIntArray);
  ScriptValue* var = find_or_create(c, tr, array_type);
  if (!var) return nullptr;
  // Both the variable's type and the array's own element type must match the instruction.
  if (var->type != array_type || var->a->element != element) {
    report_type_mismatch(c);
    return nullptr;
  }
  // An extent3 of 0 marks an array that was never sized. This is reported as a script error, not
  // as a fault.
  if (var->a->extent3 == 0) {
    script_error(c.engine, sjis("配列が初期化されていません。"));
    return nullptr;
  }
  return var->a;
}

// Keeps an array alive while an instruction works on it: the variable that holds it may be one
// of the stack values the instruction removes (a local slot naming an index).
struct ArrayHold {
  explicit ArrayHold(ScriptArray* held) : a(held) { array_ref(a); }
  ArrayHold(const ArrayHold&) = delete;
  ArrayHold& operator=(const ArrayHold&) = delete;
  ~ArrayHold() { array_unref(a); }
  ScriptArray* a;
};

// Rejects a bad element type or a zero index count. It also checks that the indices plus `extra`
// values (1 for an assigned value) are on the stack before any lookup.
bool element_operands(Ctx& c, const Triple& tr, uint8_t element, int extra) {
  if (element > kTypeString) {
    fault(c, "配列要素の型が不正です");
    return false;
  }
  if (tr.indices() < 1) {
    fault(c, "配列の添字の数が不正です");
    return false;
  }
  if (!c.has(tr.indices() + extra)) {
    fault(c, "添字に必要な値がスタックにありません");
    return false;
  }
  return true;
}

void exec_element_load(Ctx& c) {
  Triple tr;
  if (!read_triple(c, tr)) return;
  const uint8_t element = tr.type();
  if (!element_operands(c, tr, element, 0)) return;
  ScriptArray* a = find_array(c, tr, element);
  if (!a) {
    // If the report left the turn running, the load still completes: the indices go and the
    // element type's default value is pushed as the result.
    if (c.in.turn_end != kTurnRun) return;
    c.drop(tr.indices());
    c.push() = default_value(c.engine, element);
    return;
  }
  const ArrayHold hold(a);
  const uint32_t k = take_element(c, *a, tr.indices());
  if (element == kTypeInt) {
    c.push() = ScriptValue::of_int(load_int(a->ints()[k], tr.inc(), tr.unary()));
  } else if (element == kTypeFloat) {
    c.push() = ScriptValue::of_float(load_float(a->floats()[k], tr.inc(), tr.unary()));
  } else {
    ScriptValue v;
    v.type = kTypeString;
    // The string pointer is taken without a reference; push_copy adds the one the stack's copy
    // owns.
    v.s = a->strings()[k];
    push_copy(c, v);
  }
}

// The operand is a 16-bit count n followed by n type bytes, and each type's default value is
// pushed in order. For example, n = 2 with int and string pushes two values. A bad type byte
// mid-way leaves the earlier pushes in place.
void exec_locals(Ctx& c) {
  if (!c.operands(2)) return fault(c, "命令の途中でコードが終わっています");
  const uint16_t n = rd16(c.ops);
  if (!c.operands(2u + n)) return fault(c, "命令の途中でコードが終わっています");
  c.f->code = c.ops + 2 + n;
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t type = c.ops[2 + i];
    if (type > kTypeStringArray) return fault(c, "ローカル変数の型が不正です");
    c.push() = default_value(c.engine, type);
  }
}

// ---- Assignments ----

using enum AssignOperator;

// Decides which operator and type pairs exist. A store takes any type up to string array for a
// variable, but only a scalar for an element. Add also takes strings, mul, div and sub take
// numbers, and the rest take integers only. A false here makes exec_variable return false.
bool assign_defined(AssignOperator op, uint8_t type, bool element) {
  switch (op) {
    case kStore:
      return type <= (element ? kTypeString : kTypeStringArray);
    case kMul:
    case kDiv:
    case kSub:
      return type <= kTypeFloat;
    case kAdd:
      return type <= kTypeString;
    case kMod:
    case kShl:
    case kShr:
    case kBitAnd:
    case kXor:
    case kBitOr:
      return type == kTypeInt;
    default:
      return false;
  }
}

// keep_current is set only for modulo by zero: the variable keeps its value while 0 goes to the
// stack. For example, with the variable at 7, %= 0 leaves it 7. A store falls to the default and
// returns val.
int32_t int_assign(AssignOperator op, int32_t cur, int32_t val, bool& keep_current) {
  keep_current = false;
  switch (op) {
    case kMul:
      return wrap_mul(cur, val);
    case kDiv:
      return script_div(cur, val);
    case kMod:
      if (val == 0) keep_current = true;  // the variable stays, the result is 0
      return script_mod(cur, val);
    case kAdd:
      return wrap_add(cur, val);
    case kSub:
      return wrap_sub(cur, val);
    case kShl:
      return script_shl(cur, val);
    case kShr:
      return script_shr(cur, val);
    case kBitAnd:
      return cur & val;
    case kXor:
      return cur ^ val;
    case kBitOr:
      return cur | val;
    default:
      return val;
  }
}

float float_assign(AssignOperator op, float cur, float val) {
  switch (op) {
    case kMul:
      return cur * val;
    case kDiv:
      // A zero divisor becomes 0.00001, so 2.0 /= 0 gives 200000.
      return cur / (val == 0.0f ? 0.00001f : val);
    case kAdd:
      return cur + val;
    case kSub:
      return cur - val;
    default:
      return val;
  }
}

// Writes a result into the value on the stack, whose type stays as it was (an object there is
// replaced, since its reference cannot hold a number).
void write_result_bits(ScriptValue& v, uint32_t bits, uint8_t object_replacement) {
  if (is_object_type(v.type)) {
    value_destroy(v);
    v.type = object_replacement;
  }
  v.set_bits(bits);
}

void set_var_int(ScriptValue& var, int32_t v) {
  if (is_object_type(var.type)) value_destroy(var);
  var.type = kTypeInt;
  var.raw = 0;
  var.i = v;
}

void set_var_float(ScriptValue& var, float v) {
  if (is_object_type(var.type)) value_destroy(var);
  var.type = kTypeFloat;
  var.raw = 0;
  var.f = v;
}

// The stack takes its own reference before whatever was on top is released. The variable or
// element keeps the other reference.
void replace_top_with_string(Ctx& c, ScriptString* s) {
  string_ref(s);
  ScriptValue& top = c.top();
  value_destroy(top);
  top.type = kTypeString;
  top.s = s;
}

// A store converts between integer and float to the instruction's type, then stores a referenced
// copy under the operand's hash and scope. A compound assignment finds or adds the variable, and
// writes the result both to it and to the stack value. With removed, the value then leaves the
// stack.
void exec_assign(Ctx& c, AssignOperator op, uint8_t type, bool removed) {
  Triple tr;
  if (!read_triple(c, tr)) return;
  if (!c.has(1)) return fault(c, "代入する値がスタックにありません");
  ScriptValue& value = c.top();
  if (op == kStore) {
    // Only integer and float convert into each other; a value of any other type is stored as it
    // is.
    if (type == kTypeInt && value.type == kTypeFloat)
      value = ScriptValue::of_int(float_to_int(value.f));
    if (type == kTypeFloat && value.type == kTypeInt)
      value = ScriptValue::of_float(static_cast<float>(value.i));
    value.hash = tr.hash;
    value.scope = tr.scope();
    // The stack value and the stored copy each hold a reference.
    ScriptValue copy = value;
    value_ref(copy);
    if (!var_store(c.engine, copy, tr.slot)) return report_bad_local(c);
  } else {
    ScriptValue* var = var_find_or_add(c.engine, tr.scope(), tr.hash, tr.slot);
    if (!var) return report_bad_local(c);
    if (type == kTypeInt) {
      bool keep = false;
      const int32_t r = int_assign(op, int_of(*var), int_of(value), keep);
      if (!keep) set_var_int(*var, r);
      write_result_bits(c.top(), static_cast<uint32_t>(r), kTypeInt);
    } else if (type == kTypeFloat) {
      const float r = float_assign(op, float_of(*var), float_of(value));
      set_var_float(*var, r);
      write_result_bits(c.top(), std::bit_cast<uint32_t>(r), kTypeFloat);
    } else {
      // The variable's text comes first. It is read before value_destroy releases the variable's
      // string; the variable keeps the reference string_concat made.
      ScriptString* joined = string_concat(c.engine, as_text(*var), as_text(value));
      value_destroy(*var);
      var->type = kTypeString;
      var->s = joined;
      replace_top_with_string(c, joined);
    }
  }
  if (removed) c.drop();
}

// Unlike a variable, an element under modulo by zero becomes 0: 7 %= 0 stores 0.
int32_t int_element_assign(AssignOperator op, int32_t cur, int32_t val) {
  if (op == kMod && val == 0) return 0;  // the element becomes 0
  bool keep = false;
  return int_assign(op, cur, val, keep);
}

float float_element_assign(AssignOperator op, float cur, float val) {
  // An element divided by zero is multiplied by 10000: 2.0 /= 0.0 gives 20000, where a variable
  // would get 200000.
  if (op == kDiv && val == 0.0f) return cur * 10000.0f;
  return float_assign(op, cur, val);
}

// The value is pushed before the indices. Once take_element drops the indices, the value is on
// top.
void exec_element_assign(Ctx& c, AssignOperator op, uint8_t element, bool removed) {
  Triple tr;
  if (!read_triple(c, tr)) return;
  if (!element_operands(c, tr, element, 1)) return;
  ScriptArray* a = find_array(c, tr, element);
  if (!a) {
    if (c.in.turn_end != kTurnRun) return;
    c.drop(tr.indices() + (removed ? 1 : 0));
    return;
  }
  const ArrayHold hold(a);
  const uint32_t k = take_element(c, *a, tr.indices());
  ScriptValue& value = c.top();
  // Element stores convert nothing: the value's 32 bits are taken as the element's type.
  const uint32_t bits = value.bits();
  if (element == kTypeInt) {
    const int32_t r = op == kStore
                          ? static_cast<int32_t>(bits)
                          : int_element_assign(op, a->ints()[k], static_cast<int32_t>(bits));
    a->ints()[k] = r;
    if (!removed) write_result_bits(value, static_cast<uint32_t>(r), kTypeInt);
  } else if (element == kTypeFloat) {
    const float r = op == kStore
                        ? std::bit_cast<float>(bits)
                        : float_element_assign(op, a->floats()[k], std::bit_cast<float>(bits));
    a->floats()[k] = r;
    if (!removed) write_result_bits(value, std::bit_cast<uint32_t>(r), kTypeFloat);
  } else if (op == kStore) {
    // A non-string value is reported, and a new string from string_new is stored instead.
    ScriptString* s = nullptr;
    if (value.type == kTypeString) {
      s = value.s;
      string_ref(s);
    } else {
      report_type_mismatch(c);
      s = string_new(c.engine, 1);
    }
    // The new string is referenced before the old one is released. Storing an element's own string
    // back into it therefore keeps that string alive.
    string_unref(a->strings()[k]);
    a->strings()[k] = s;
  } else {
    // Only add reaches here for strings. The element's text comes first, then the value's.
    ScriptString* joined = string_concat(c.engine, a->strings()[k]->view(), as_text(c.top()));
    string_unref(a->strings()[k]);
    a->strings()[k] = joined;
    if (!removed) replace_top_with_string(c, joined);
  }
  if (removed) c.drop();
}

}  // namespace

// Loads and locals are dispatched by opcode. Each assignment family's codes run from its first
// code as operator index * kOpsPerOperator + type, with the removed variant kOpPopDelta further
// on.
bool exec_variable(Ctx& c, uint16_t op) {
  switch (op) {
    case kOpLoad:
      exec_load(c);
      return true;
    case kOpElemLoad:
      exec_element_load(c);
      return true;
    case kOpLocals:
      exec_locals(c);
      return true;
    default:
      break;
  }
  // The four assignment families: to a variable or an element, the value kept or removed.
  for (const auto& [base, element] :
       {std::pair<uint16_t, bool>{kOpAssignBase, false}, {kOpElemAssignBase, true}}) {
    for (const bool removed : {false, true}) {
      const int first = base + (removed ? kOpPopDelta : 0);
      const int rel = op - first;
      if (rel < 0 || rel >= kAssignOperatorCount * kOpsPerOperator) continue;
      const auto assign_op = static_cast<AssignOperator>(rel / kOpsPerOperator);
      const uint8_t type = static_cast<uint8_t>(rel % kOpsPerOperator);
      // A code inside a family's range but not defined returns false at once; the other families
      // are not tried.
      if (!assign_defined(assign_op, type, element)) return false;
      if (element) {
        exec_element_assign(c, assign_op, type, removed);
      } else {
        exec_assign(c, assign_op, type, removed);
      }
      return true;
    }
  }
  return false;
}

}  // namespace vostel::exec
