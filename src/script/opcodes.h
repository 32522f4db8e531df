// The instructions of the script bytecode by name. Every opcode number is written here and
// nowhere else: the interpreter, its fast path, the assembler and the disassembler all take
// their numbers from this header. It includes nothing of the engine, so that the tools can use
// it without linking the engine.
//
// Most instructions have a number of their own. Operators and assignments come in families
// instead: base + 8 x operator number + operand type. The helpers below compute a family member
// from its parts, and the enum names every member that exists; the others are undefined opcodes.
#pragma once

#include <cstdint>

namespace vostel {

// The operand type in the low three bits of operators and assignments. The numbers are those of
// the value types, so kTypeInt and friends may be passed wherever a type is asked for.
enum OpType : uint8_t {
  kOpTypeInt,
  kOpTypeFloat,
  kOpTypeString,
  kOpTypeIntArray,
  kOpTypeFloatArray,
  kOpTypeStringArray,
};

// Operators in the order their opcodes count them.
enum class Operator {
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
  kLogicalAnd,
  kLogicalOr,
  kBitAnd,
  kBitOr,
  // The unary operators come last, so an operator opcode from the logical not on takes one
  // operand and any before it two.
  kLogicalNot,
  kBitNot,
  kNeg,
  kPlus,
};

// Assignment operators in the order their opcodes count them; kStore is the plain assignment.
enum class AssignOperator {
  kStore,
  kMul,
  kDiv,
  kMod,
  kAdd,
  kSub,
  kShl,
  kShr,
  kBitAnd,
  kXor,
  kBitOr,
};
inline constexpr int kAssignOperatorCount = static_cast<int>(AssignOperator::kBitOr) + 1;

// Every operator owns this many opcodes, one for each operand type (not all of them defined).
inline constexpr int kOpsPerOperator = 8;
inline constexpr uint16_t kOpOperatorBase = 0x100;
// Assignments to a variable and to an array element. Each leaves the stored value on the stack;
// the form kOpPopDelta further on pops it instead.
inline constexpr uint16_t kOpAssignBase = 0x1B0;
inline constexpr uint16_t kOpElemAssignBase = 0x270;
inline constexpr uint16_t kOpPopDelta = 0x60;

constexpr uint16_t op_family(uint16_t base, unsigned number, unsigned type) {
  return static_cast<uint16_t>(base + kOpsPerOperator * number + type);
}
constexpr uint16_t op_operator(Operator o, unsigned type) {
  return op_family(kOpOperatorBase, static_cast<unsigned>(o), type);
}
constexpr uint16_t op_assign(AssignOperator a, unsigned type) {
  return op_family(kOpAssignBase, static_cast<unsigned>(a), type);
}
constexpr uint16_t op_assign_pop(AssignOperator a, unsigned type) {
  return static_cast<uint16_t>(op_assign(a, type) + kOpPopDelta);
}
constexpr uint16_t op_elem_assign(AssignOperator a, unsigned type) {
  return op_family(kOpElemAssignBase, static_cast<unsigned>(a), type);
}
constexpr uint16_t op_elem_assign_pop(AssignOperator a, unsigned type) {
  return static_cast<uint16_t>(op_elem_assign(a, type) + kOpPopDelta);
}

// Every instruction, in opcode order. The assembler's mnemonic of each is in tools/vasm/SYNTAX.md.
enum Op : uint16_t {
  // ---- Operators: two operands, the left one below the right one; the result replaces them.
  kOpMulInt = op_operator(Operator::kMul, kOpTypeInt),
  kOpMulFloat = op_operator(Operator::kMul, kOpTypeFloat),
  kOpDivInt = op_operator(Operator::kDiv, kOpTypeInt),
  kOpDivFloat = op_operator(Operator::kDiv, kOpTypeFloat),
  kOpModInt = op_operator(Operator::kMod, kOpTypeInt),
  kOpAddInt = op_operator(Operator::kAdd, kOpTypeInt),
  kOpAddFloat = op_operator(Operator::kAdd, kOpTypeFloat),
  kOpAddString = op_operator(Operator::kAdd, kOpTypeString),
  kOpSubInt = op_operator(Operator::kSub, kOpTypeInt),
  kOpSubFloat = op_operator(Operator::kSub, kOpTypeFloat),
  kOpShrInt = op_operator(Operator::kShr, kOpTypeInt),
  kOpShlInt = op_operator(Operator::kShl, kOpTypeInt),
  kOpLeInt = op_operator(Operator::kLe, kOpTypeInt),
  kOpLeFloat = op_operator(Operator::kLe, kOpTypeFloat),
  kOpLtInt = op_operator(Operator::kLt, kOpTypeInt),
  kOpLtFloat = op_operator(Operator::kLt, kOpTypeFloat),
  kOpLtString = op_operator(Operator::kLt, kOpTypeString),
  kOpGeInt = op_operator(Operator::kGe, kOpTypeInt),
  kOpGeFloat = op_operator(Operator::kGe, kOpTypeFloat),
  kOpGtInt = op_operator(Operator::kGt, kOpTypeInt),
  kOpGtFloat = op_operator(Operator::kGt, kOpTypeFloat),
  kOpGtString = op_operator(Operator::kGt, kOpTypeString),
  kOpEqInt = op_operator(Operator::kEq, kOpTypeInt),
  kOpEqFloat = op_operator(Operator::kEq, kOpTypeFloat),
  kOpEqString = op_operator(Operator::kEq, kOpTypeString),
  kOpEqIntArray = op_operator(Operator::kEq, kOpTypeIntArray),
  kOpEqFloatArray = op_operator(Operator::kEq, kOpTypeFloatArray),
  kOpEqStringArray = op_operator(Operator::kEq, kOpTypeStringArray),
  kOpNeInt = op_operator(Operator::kNe, kOpTypeInt),
  kOpNeFloat = op_operator(Operator::kNe, kOpTypeFloat),
  kOpNeString = op_operator(Operator::kNe, kOpTypeString),
  kOpNeIntArray = op_operator(Operator::kNe, kOpTypeIntArray),
  kOpNeFloatArray = op_operator(Operator::kNe, kOpTypeFloatArray),
  kOpNeStringArray = op_operator(Operator::kNe, kOpTypeStringArray),
  kOpXorInt = op_operator(Operator::kXor, kOpTypeInt),
  kOpLogicalAndInt = op_operator(Operator::kLogicalAnd, kOpTypeInt),
  kOpLogicalOrInt = op_operator(Operator::kLogicalOr, kOpTypeInt),
  kOpBitAndInt = op_operator(Operator::kBitAnd, kOpTypeInt),
  kOpBitOrInt = op_operator(Operator::kBitOr, kOpTypeInt),
  // One operand, replaced by the result.
  kOpLogicalNotInt = op_operator(Operator::kLogicalNot, kOpTypeInt),
  kOpLogicalNotFloat = op_operator(Operator::kLogicalNot, kOpTypeFloat),
  kOpBitNotInt = op_operator(Operator::kBitNot, kOpTypeInt),
  kOpNegInt = op_operator(Operator::kNeg, kOpTypeInt),
  kOpNegFloat = op_operator(Operator::kNeg, kOpTypeFloat),
  kOpPlusInt = op_operator(Operator::kPlus, kOpTypeInt),
  kOpPlusFloat = op_operator(Operator::kPlus, kOpTypeFloat),

  // ---- Assignments to a variable (variable operand), the value kept on the stack.
  kOpAssignInt = op_assign(AssignOperator::kStore, kOpTypeInt),
  kOpAssignFloat = op_assign(AssignOperator::kStore, kOpTypeFloat),
  kOpAssignString = op_assign(AssignOperator::kStore, kOpTypeString),
  kOpAssignIntArray = op_assign(AssignOperator::kStore, kOpTypeIntArray),
  kOpAssignFloatArray = op_assign(AssignOperator::kStore, kOpTypeFloatArray),
  kOpAssignStringArray = op_assign(AssignOperator::kStore, kOpTypeStringArray),
  kOpAssignMulInt = op_assign(AssignOperator::kMul, kOpTypeInt),
  kOpAssignMulFloat = op_assign(AssignOperator::kMul, kOpTypeFloat),
  kOpAssignDivInt = op_assign(AssignOperator::kDiv, kOpTypeInt),
  kOpAssignDivFloat = op_assign(AssignOperator::kDiv, kOpTypeFloat),
  kOpAssignModInt = op_assign(AssignOperator::kMod, kOpTypeInt),
  kOpAssignAddInt = op_assign(AssignOperator::kAdd, kOpTypeInt),
  kOpAssignAddFloat = op_assign(AssignOperator::kAdd, kOpTypeFloat),
  kOpAssignAddString = op_assign(AssignOperator::kAdd, kOpTypeString),
  kOpAssignSubInt = op_assign(AssignOperator::kSub, kOpTypeInt),
  kOpAssignSubFloat = op_assign(AssignOperator::kSub, kOpTypeFloat),
  kOpAssignShlInt = op_assign(AssignOperator::kShl, kOpTypeInt),
  kOpAssignShrInt = op_assign(AssignOperator::kShr, kOpTypeInt),
  kOpAssignBitAndInt = op_assign(AssignOperator::kBitAnd, kOpTypeInt),
  kOpAssignXorInt = op_assign(AssignOperator::kXor, kOpTypeInt),
  kOpAssignBitOrInt = op_assign(AssignOperator::kBitOr, kOpTypeInt),

  // The same, the value popped.
  kOpAssignPopInt = op_assign_pop(AssignOperator::kStore, kOpTypeInt),
  kOpAssignPopFloat = op_assign_pop(AssignOperator::kStore, kOpTypeFloat),
  kOpAssignPopString = op_assign_pop(AssignOperator::kStore, kOpTypeString),
  kOpAssignPopIntArray = op_assign_pop(AssignOperator::kStore, kOpTypeIntArray),
  kOpAssignPopFloatArray = op_assign_pop(AssignOperator::kStore, kOpTypeFloatArray),
  kOpAssignPopStringArray = op_assign_pop(AssignOperator::kStore, kOpTypeStringArray),
  kOpAssignPopMulInt = op_assign_pop(AssignOperator::kMul, kOpTypeInt),
  kOpAssignPopMulFloat = op_assign_pop(AssignOperator::kMul, kOpTypeFloat),
  kOpAssignPopDivInt = op_assign_pop(AssignOperator::kDiv, kOpTypeInt),
  kOpAssignPopDivFloat = op_assign_pop(AssignOperator::kDiv, kOpTypeFloat),
  kOpAssignPopModInt = op_assign_pop(AssignOperator::kMod, kOpTypeInt),
  kOpAssignPopAddInt = op_assign_pop(AssignOperator::kAdd, kOpTypeInt),
  kOpAssignPopAddFloat = op_assign_pop(AssignOperator::kAdd, kOpTypeFloat),
  kOpAssignPopAddString = op_assign_pop(AssignOperator::kAdd, kOpTypeString),
  kOpAssignPopSubInt = op_assign_pop(AssignOperator::kSub, kOpTypeInt),
  kOpAssignPopSubFloat = op_assign_pop(AssignOperator::kSub, kOpTypeFloat),
  kOpAssignPopShlInt = op_assign_pop(AssignOperator::kShl, kOpTypeInt),
  kOpAssignPopShrInt = op_assign_pop(AssignOperator::kShr, kOpTypeInt),
  kOpAssignPopBitAndInt = op_assign_pop(AssignOperator::kBitAnd, kOpTypeInt),
  kOpAssignPopXorInt = op_assign_pop(AssignOperator::kXor, kOpTypeInt),
  kOpAssignPopBitOrInt = op_assign_pop(AssignOperator::kBitOr, kOpTypeInt),

  // ---- Assignments to an array element (the indices on the stack above the value); the type
  // is the element's, so there are no array types.
  kOpElemAssignInt = op_elem_assign(AssignOperator::kStore, kOpTypeInt),
  kOpElemAssignFloat = op_elem_assign(AssignOperator::kStore, kOpTypeFloat),
  kOpElemAssignString = op_elem_assign(AssignOperator::kStore, kOpTypeString),
  kOpElemAssignMulInt = op_elem_assign(AssignOperator::kMul, kOpTypeInt),
  kOpElemAssignMulFloat = op_elem_assign(AssignOperator::kMul, kOpTypeFloat),
  kOpElemAssignDivInt = op_elem_assign(AssignOperator::kDiv, kOpTypeInt),
  kOpElemAssignDivFloat = op_elem_assign(AssignOperator::kDiv, kOpTypeFloat),
  kOpElemAssignModInt = op_elem_assign(AssignOperator::kMod, kOpTypeInt),
  kOpElemAssignAddInt = op_elem_assign(AssignOperator::kAdd, kOpTypeInt),
  kOpElemAssignAddFloat = op_elem_assign(AssignOperator::kAdd, kOpTypeFloat),
  kOpElemAssignAddString = op_elem_assign(AssignOperator::kAdd, kOpTypeString),
  kOpElemAssignSubInt = op_elem_assign(AssignOperator::kSub, kOpTypeInt),
  kOpElemAssignSubFloat = op_elem_assign(AssignOperator::kSub, kOpTypeFloat),
  kOpElemAssignShlInt = op_elem_assign(AssignOperator::kShl, kOpTypeInt),
  kOpElemAssignShrInt = op_elem_assign(AssignOperator::kShr, kOpTypeInt),
  kOpElemAssignBitAndInt = op_elem_assign(AssignOperator::kBitAnd, kOpTypeInt),
  kOpElemAssignXorInt = op_elem_assign(AssignOperator::kXor, kOpTypeInt),
  kOpElemAssignBitOrInt = op_elem_assign(AssignOperator::kBitOr, kOpTypeInt),

  kOpElemAssignPopInt = op_elem_assign_pop(AssignOperator::kStore, kOpTypeInt),
  kOpElemAssignPopFloat = op_elem_assign_pop(AssignOperator::kStore, kOpTypeFloat),
  kOpElemAssignPopString = op_elem_assign_pop(AssignOperator::kStore, kOpTypeString),
  kOpElemAssignPopMulInt = op_elem_assign_pop(AssignOperator::kMul, kOpTypeInt),
  kOpElemAssignPopMulFloat = op_elem_assign_pop(AssignOperator::kMul, kOpTypeFloat),
  kOpElemAssignPopDivInt = op_elem_assign_pop(AssignOperator::kDiv, kOpTypeInt),
  kOpElemAssignPopDivFloat = op_elem_assign_pop(AssignOperator::kDiv, kOpTypeFloat),
  kOpElemAssignPopModInt = op_elem_assign_pop(AssignOperator::kMod, kOpTypeInt),
  kOpElemAssignPopAddInt = op_elem_assign_pop(AssignOperator::kAdd, kOpTypeInt),
  kOpElemAssignPopAddFloat = op_elem_assign_pop(AssignOperator::kAdd, kOpTypeFloat),
  kOpElemAssignPopAddString = op_elem_assign_pop(AssignOperator::kAdd, kOpTypeString),
  kOpElemAssignPopSubInt = op_elem_assign_pop(AssignOperator::kSub, kOpTypeInt),
  kOpElemAssignPopSubFloat = op_elem_assign_pop(AssignOperator::kSub, kOpTypeFloat),
  kOpElemAssignPopShlInt = op_elem_assign_pop(AssignOperator::kShl, kOpTypeInt),
  kOpElemAssignPopShrInt = op_elem_assign_pop(AssignOperator::kShr, kOpTypeInt),
  kOpElemAssignPopBitAndInt = op_elem_assign_pop(AssignOperator::kBitAnd, kOpTypeInt),
  kOpElemAssignPopXorInt = op_elem_assign_pop(AssignOperator::kXor, kOpTypeInt),
  kOpElemAssignPopBitOrInt = op_elem_assign_pop(AssignOperator::kBitOr, kOpTypeInt),

  // ---- Literals, variables, control flow, message text.
  kOpPushInt = 0x800,     // int32
  kOpPushString = 0x801,  // uint16 length + bytes (normally ending in a zero)
  kOpLoad = 0x802,        // variable operand; pushes the variable
  kOpPushFloat = 0x803,   // float32
  kOpCall = 0x80F,        // script function: uint32 hash, uint32 cache, int16 argument count
  kOpCallPop = 0x810,     // the same, the result dropped
  kOpLocals = 0x829,      // uint16 count + type bytes: pushes the locals' default values
  kOpReturn = 0x82B,
  kOpJump = 0x82C,         // int32 offset from the end of the operand
  kOpJumpIfTrue = 0x82D,   // pops the condition
  kOpJumpIfFalse = 0x82E,  // pops the condition
  kOpPop = 0x82F,
  // Select statements: the subject is held in a hidden thread variable. kOpCaseSubject pops it
  // and jumps; each test compares the value on top with it and jumps when it does not hold.
  kOpCaseSubject = 0x830,
  kOpCaseEq = 0x831,
  kOpCaseLt = 0x832,
  kOpCaseGt = 0x833,
  kOpCallBuiltin = 0x834,     // uint32 hash, uint16 argument count
  kOpCallBuiltinPop = 0x835,  // the same, the result dropped
  kOpCheckArgs = 0x836,       // uint16 count + the declared argument types
  kOpElemLoad = 0x837,        // variable operand; the indices on the stack
  kOpCaseGe = 0x838,
  kOpCaseLe = 0x839,
  kOpLine = 0x83A,  // uint16 line number
  // Targets of the player's decide / middle / cancel inputs for the current frame.
  kOpSkipDecide = 0x83B,
  kOpSkipMiddle = 0x83C,
  kOpSkipCancel = 0x83D,
  kOpToInt = 0x83E,
  kOpToFloat = 0x83F,
  kOpText = 0x840,         // uint16 length + message bytes, appended to the pending text
  kOpShowText = 0x841,     // shows the pending text
  kOpTextControl = 0x842,  // uint16 length + control code name; its values on the stack
  kOpSkipAll = 0x843,      // one target for all three inputs
  kOpSkipClear = 0x844,
  kOpBreakTarget = 0x845,
  kOpBreak = 0x846,
  kOpExitTarget = 0x847,
  kOpJumpTable = 0x850,  // uint16 count + int32 offsets; the value on top picks one
};

// Every opcode lies below this: tables indexed by opcode have this many entries.
inline constexpr uint16_t kOpLimit = 0x860;
static_assert(kOpJumpTable < kOpLimit);
// The interpreter tells the four assignment families apart by range: they must not overlap.
static_assert(kOpAssignPopBitOrInt < kOpElemAssignBase);

}  // namespace vostel
