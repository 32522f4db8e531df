// The operator instructions, kOpMulInt to kOpPlusFloat.
#include <string_view>

#include "common/sjis.h"
#include "script/exec_internal.h"
#include "script/opcodes.h"

namespace vostel::exec {
namespace {

// The sign of sjis_compare_nocase orders the two operands' texts with case ignored, so the string
// <, > and == operators all ignore case.
int compare_text(const ScriptValue& a, const ScriptValue& b) {
  return sjis_compare_nocase(as_text(a), as_text(b));
}

// Array equality is identity. Both values must be arrays holding the same ScriptArray pointer, so
// two arrays with equal contents still compare unequal.
bool same_object(const ScriptValue& a, const ScriptValue& b) {
  return is_array_type(a.type) && is_array_type(b.type) && a.a == b.a;
}

// The operators that exist; every other opcode of the range is undefined.
bool defined(uint16_t op) {
  switch (op) {
    case kOpMulInt:
    case kOpMulFloat:
    case kOpDivInt:
    case kOpDivFloat:
    case kOpModInt:
    case kOpAddInt:
    case kOpAddFloat:
    case kOpAddString:
    case kOpSubInt:
    case kOpSubFloat:
    case kOpShrInt:
    case kOpShlInt:
    case kOpLeInt:
    case kOpLeFloat:
    case kOpLtInt:
    case kOpLtFloat:
    case kOpLtString:
    case kOpGeInt:
    case kOpGeFloat:
    case kOpGtInt:
    case kOpGtFloat:
    case kOpGtString:
    case kOpEqInt:
    case kOpEqFloat:
    case kOpEqString:
    case kOpEqIntArray:
    case kOpEqFloatArray:
    case kOpEqStringArray:
    case kOpNeInt:
    case kOpNeFloat:
    case kOpNeString:
    case kOpNeIntArray:
    case kOpNeFloatArray:
    case kOpNeStringArray:
    case kOpXorInt:
    case kOpLogicalAndInt:
    case kOpLogicalOrInt:
    case kOpBitAndInt:
    case kOpBitOrInt:
    case kOpLogicalNotInt:
    case kOpLogicalNotFloat:
    case kOpBitNotInt:
    case kOpNegInt:
    case kOpNegFloat:
    case kOpPlusInt:
    case kOpPlusFloat:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Runs one operator instruction in place on the stack. It checks the stack depth, then either
// rewrites the top value (unary) or writes the result over the left operand after dropping the
// right one. It returns false only for opcodes that defined rejects.
bool exec_operator(Ctx& c, uint16_t op) {
  if (!defined(op)) return false;
  // The unary operators are numbered last.
  const bool unary = op >= kOpLogicalNotInt;
  // True is returned after the fault because the opcode belongs to this group; the fault has
  // already ended the thread.
  if (!c.has(unary ? 1 : 2)) {
    fault(c, "演算に必要な値がスタックにありません");
    return true;
  }
  // Operators carry no operand bytes, so the next instruction starts where the operands would.
  c.f->code = c.ops;
  if (unary) {
    ScriptValue& x = c.top();
    switch (op) {
      case kOpLogicalNotInt:
        // 1 when the operand's integer value is 0, otherwise 0.
        c.set_top_int(int_of(x) == 0 ? 1 : 0);
        return true;
      case kOpLogicalNotFloat:
        return true;  // logical not of a float: no effect
      case kOpBitNotInt:
        c.set_top_int(~int_of(x));
        return true;
      case kOpNegInt:
        // Negation wraps, so the most negative integer stays as it is.
        c.set_top_int(wrap_sub(0, int_of(x)));
        return true;
      case kOpNegFloat:
        c.set_top_float(-float_of(x));
        return true;
      case kOpPlusInt:
      case kOpPlusFloat:
        return true;  // unary plus
      default:
        return false;
    }
  }
  // The left operand was pushed first, so it sits one below the top. Its slot receives the result
  // once the right operand is dropped.
  ScriptValue& a = c.top(1);
  const ScriptValue& b = c.top();
  int32_t ri = 0;
  float rf = 0.0f;
  bool is_float = false;
  switch (op) {
    case kOpMulInt:
      ri = wrap_mul(int_of(a), int_of(b));
      break;
    case kOpMulFloat:
      rf = float_of(a) * float_of(b);
      is_float = true;
      break;
    case kOpDivInt:
      // Division by zero multiplies instead: 7 / 0 gives 70000.
      ri = script_div(int_of(a), int_of(b));
      break;
    case kOpDivFloat: {
      float d = float_of(b);
      // A zero divisor becomes 0.00001, so 3.0 / 0.0 gives 300000.
      if (d == 0.0f) d = 0.00001f;
      rf = float_of(a) / d;
      is_float = true;
      break;
    }
    case kOpModInt:
      ri = script_mod(int_of(a), int_of(b));
      break;
    case kOpAddInt:
      ri = wrap_add(int_of(a), int_of(b));
      break;
    case kOpAddFloat:
      rf = float_of(a) + float_of(b);
      is_float = true;
      break;
    case kOpAddString: {
      // Both texts go into a new string; the operands are destroyed.
      ScriptValue joined;
      joined.type = kTypeString;
      // The views point into the operands' own strings, so the joined string must be built before
      // either operand is released.
      const std::string_view x = as_text(a);
      const std::string_view y = as_text(b);
      joined.s = string_concat(c.engine, x, y);
      // Dropping the right operand leaves the left one on top. Its string is released there and
      // the slot takes the new string, so one value leaves the stack.
      c.drop();
      value_destroy(c.top());
      c.top() = joined;
      return true;
    }
    case kOpSubInt:
      ri = wrap_sub(int_of(a), int_of(b));
      break;
    case kOpSubFloat:
      rf = float_of(a) - float_of(b);
      is_float = true;
      break;
    case kOpShrInt:
      // The shift count is masked to 0..31, so 1 << 33 gives 2. The right shift keeps the sign, so
      // -8 >> 1 gives -4.
      ri = script_shr(int_of(a), int_of(b));
      break;
    case kOpShlInt:
      ri = script_shl(int_of(a), int_of(b));
      break;
    case kOpLeInt:
      ri = int_of(a) <= int_of(b) ? 1 : 0;
      break;
    case kOpLeFloat:
      ri = float_of(a) <= float_of(b) ? 1 : 0;
      break;
    case kOpLtInt:
      ri = int_of(a) < int_of(b) ? 1 : 0;
      break;
    case kOpLtFloat:
      ri = float_of(a) < float_of(b) ? -1 : 0;
      break;  // -1 for true, as ever
    case kOpLtString:
      ri = compare_text(a, b) < 0 ? 1 : 0;
      break;
    case kOpGeInt:
      ri = int_of(a) >= int_of(b) ? -1 : 0;
      break;
    case kOpGeFloat:
      ri = float_of(a) >= float_of(b) ? -1 : 0;
      break;
    case kOpGtInt:
      ri = int_of(a) > int_of(b) ? 1 : 0;
      break;
    case kOpGtFloat:
      ri = float_of(a) > float_of(b) ? 1 : 0;
      break;
    case kOpGtString:
      ri = compare_text(a, b) > 0 ? 1 : 0;
      break;
    case kOpEqInt:
      ri = int_of(a) == int_of(b) ? 1 : 0;
      break;
    case kOpEqFloat:
      ri = float_of(a) == float_of(b) ? 1 : 0;
      break;
    case kOpEqString:
      ri = compare_text(a, b) == 0 ? 1 : 0;
      break;
    case kOpEqIntArray:
    case kOpEqFloatArray:
    case kOpEqStringArray:
      ri = same_object(a, b) ? 1 : 0;
      break;
    case kOpNeInt:
      ri = int_of(a) != int_of(b) ? 1 : 0;
      break;
    case kOpNeFloat:
      ri = float_of(a) != float_of(b) ? 1 : 0;
      break;
    case kOpNeString:
      ri = compare_text(a, b) != 0 ? 1 : 0;
      break;
    case kOpNeIntArray:
    case kOpNeFloatArray:
    case kOpNeStringArray:
      ri = same_object(a, b) ? 0 : 1;
      break;
    case kOpXorInt:
      ri = int_of(a) ^ int_of(b);
      break;
    case kOpLogicalAndInt:
      // Both operands are already evaluated on the stack, so no short-circuit happens here; only
      // zero versus nonzero counts.
      ri = (int_of(a) != 0 && int_of(b) != 0) ? 1 : 0;
      break;
    case kOpLogicalOrInt:
      ri = (int_of(a) != 0 || int_of(b) != 0) ? 1 : 0;
      break;
    case kOpBitAndInt:
      ri = int_of(a) & int_of(b);
      break;
    case kOpBitOrInt:
      ri = int_of(a) | int_of(b);
      break;
    default:
      return false;
  }
  // Dropping the right operand makes top() the left one. set_top_int or set_top_float then
  // releases any object it held, so comparisons leave an integer even when their operands were
  // strings or arrays.
  c.drop();
  if (is_float) {
    c.set_top_float(rf);
  } else {
    c.set_top_int(ri);
  }
  return true;
}

}  // namespace vostel::exec
