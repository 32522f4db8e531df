// Operators 0x100-0x1A9: 0x100 + 8 x operator + operand type.
#include <string_view>

#include "common/sjis.h"
#include "script/exec_internal.h"

namespace vostel::exec {
namespace {

int compare_text(const ScriptValue& a, const ScriptValue& b) {
  return sjis_compare_nocase(as_text(a), as_text(b));
}

bool same_object(const ScriptValue& a, const ScriptValue& b) {
  return is_array_type(a.type) && is_array_type(b.type) && a.a == b.a;
}

// The operators that exist; every other opcode of the range is undefined.
bool defined(uint16_t op) {
  switch (op) {
    case 0x100:
    case 0x101:
    case 0x108:
    case 0x109:
    case 0x110:
    case 0x118:
    case 0x119:
    case 0x11A:
    case 0x120:
    case 0x121:
    case 0x128:
    case 0x130:
    case 0x138:
    case 0x139:
    case 0x140:
    case 0x141:
    case 0x142:
    case 0x148:
    case 0x149:
    case 0x150:
    case 0x151:
    case 0x152:
    case 0x158:
    case 0x159:
    case 0x15A:
    case 0x15B:
    case 0x15C:
    case 0x15D:
    case 0x160:
    case 0x161:
    case 0x162:
    case 0x163:
    case 0x164:
    case 0x165:
    case 0x168:
    case 0x170:
    case 0x178:
    case 0x180:
    case 0x188:
    case 0x190:
    case 0x191:
    case 0x198:
    case 0x1A0:
    case 0x1A1:
    case 0x1A8:
    case 0x1A9:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool exec_operator(Ctx& c, uint16_t op) {
  if (!defined(op)) return false;
  const bool unary = op >= 0x190;
  if (!c.has(unary ? 1 : 2)) {
    fault(c, "演算に必要な値がスタックにありません");
    return true;
  }
  c.f->code = c.ops;
  if (unary) {
    ScriptValue& x = c.top();
    switch (op) {
      case 0x190:
        c.set_top_int(int_of(x) == 0 ? 1 : 0);
        return true;
      case 0x191:
        return true;  // logical not of a float: no effect
      case 0x198:
        c.set_top_int(~int_of(x));
        return true;
      case 0x1A0:
        c.set_top_int(wrap_sub(0, int_of(x)));
        return true;
      case 0x1A1:
        c.set_top_float(-float_of(x));
        return true;
      case 0x1A8:
      case 0x1A9:
        return true;  // unary plus
      default:
        return false;
    }
  }
  ScriptValue& a = c.top(1);
  const ScriptValue& b = c.top();
  int32_t ri = 0;
  float rf = 0.0f;
  bool is_float = false;
  switch (op) {
    case 0x100:
      ri = wrap_mul(int_of(a), int_of(b));
      break;
    case 0x101:
      rf = float_of(a) * float_of(b);
      is_float = true;
      break;
    case 0x108:
      ri = script_div(int_of(a), int_of(b));
      break;
    case 0x109: {
      float d = float_of(b);
      if (d == 0.0f) d = 0.00001f;
      rf = float_of(a) / d;
      is_float = true;
      break;
    }
    case 0x110:
      ri = script_mod(int_of(a), int_of(b));
      break;
    case 0x118:
      ri = wrap_add(int_of(a), int_of(b));
      break;
    case 0x119:
      rf = float_of(a) + float_of(b);
      is_float = true;
      break;
    case 0x11A: {
      // Both texts go into a new string; the operands are destroyed.
      ScriptValue joined;
      joined.type = kTypeString;
      const std::string_view x = as_text(a);
      const std::string_view y = as_text(b);
      joined.s = string_new(c.engine, static_cast<int32_t>(x.size() + y.size() + 1));
      if (!x.empty()) std::memcpy(joined.s->text, x.data(), x.size());
      if (!y.empty()) std::memcpy(joined.s->text + x.size(), y.data(), y.size());
      c.drop();
      value_destroy(c.top());
      c.top() = joined;
      return true;
    }
    case 0x120:
      ri = wrap_sub(int_of(a), int_of(b));
      break;
    case 0x121:
      rf = float_of(a) - float_of(b);
      is_float = true;
      break;
    case 0x128:
      ri = script_shr(int_of(a), int_of(b));
      break;
    case 0x130:
      ri = script_shl(int_of(a), int_of(b));
      break;
    case 0x138:
      ri = int_of(a) <= int_of(b) ? 1 : 0;
      break;
    case 0x139:
      ri = float_of(a) <= float_of(b) ? 1 : 0;
      break;
    case 0x140:
      ri = int_of(a) < int_of(b) ? 1 : 0;
      break;
    case 0x141:
      ri = float_of(a) < float_of(b) ? -1 : 0;
      break;  // -1 for true, as ever
    case 0x142:
      ri = compare_text(a, b) < 0 ? 1 : 0;
      break;
    case 0x148:
      ri = int_of(a) >= int_of(b) ? -1 : 0;
      break;
    case 0x149:
      ri = float_of(a) >= float_of(b) ? -1 : 0;
      break;
    case 0x150:
      ri = int_of(a) > int_of(b) ? 1 : 0;
      break;
    case 0x151:
      ri = float_of(a) > float_of(b) ? 1 : 0;
      break;
    case 0x152:
      ri = compare_text(a, b) > 0 ? 1 : 0;
      break;
    case 0x158:
      ri = int_of(a) == int_of(b) ? 1 : 0;
      break;
    case 0x159:
      ri = float_of(a) == float_of(b) ? 1 : 0;
      break;
    case 0x15A:
      ri = compare_text(a, b) == 0 ? 1 : 0;
      break;
    case 0x15B:
    case 0x15C:
    case 0x15D:
      ri = same_object(a, b) ? 1 : 0;
      break;
    case 0x160:
      ri = int_of(a) != int_of(b) ? 1 : 0;
      break;
    case 0x161:
      ri = float_of(a) != float_of(b) ? 1 : 0;
      break;
    case 0x162:
      ri = compare_text(a, b) != 0 ? 1 : 0;
      break;
    case 0x163:
    case 0x164:
    case 0x165:
      ri = same_object(a, b) ? 0 : 1;
      break;
    case 0x168:
      ri = int_of(a) ^ int_of(b);
      break;
    case 0x170:
      ri = (int_of(a) != 0 && int_of(b) != 0) ? 1 : 0;
      break;
    case 0x178:
      ri = (int_of(a) != 0 || int_of(b) != 0) ? 1 : 0;
      break;
    case 0x180:
      ri = int_of(a) & int_of(b);
      break;
    case 0x188:
      ri = int_of(a) | int_of(b);
      break;
    default:
      return false;
  }
  c.drop();
  if (is_float) {
    c.set_top_float(rf);
  } else {
    c.set_top_int(ri);
  }
  return true;
}

}  // namespace vostel::exec
