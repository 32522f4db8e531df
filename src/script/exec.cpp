// The fetch-and-dispatch loop and the control instructions: literals, jumps, calls and returns,
// built-in calls, case tests, skip/break/exit targets, line markers and message text.
#include <vector>

#include "common/encoding.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "script/debugger.h"
#include "script/exec_internal.h"
#include "script/host.h"
#include "script/opcodes.h"
#include "script/readmarks.h"
#include "script/report.h"
#include "script/thread_builtins.h"

namespace vostel {
namespace exec {

void fault(Ctx& c, const char* utf8_text) { bytecode_fault(c.engine, sjis(utf8_text).c_str()); }

namespace {

// The hidden thread variable that holds a select statement's subject.
constexpr uint32_t kCaseSubjectHash = 0x11F91FD3;

void truncated(Ctx& c) { fault(c, "命令の途中でコードが終わっています"); }

// ---- Returns ----

// The return instruction (also run for abandoned frames).
void do_return(Engine& engine) {
  Interp& in = engine.interp;
  ScriptThread& t = *in.thread;
  // Each pass handles one frame. An exit target turns the return into a jump, depth 0 ends the
  // turn, and any other frame is popped and its result handed to the caller. The loop only goes on
  // when the caller has no code either, which unwinds it too.
  for (;;) {
    CallFrame& f = t.frame();
    // The target is cleared so that the next return really returns.
    if (f.exit_target) {
      f.code = f.exit_target;
      f.exit_target = nullptr;
      return;
    }
    if (t.depth == 0) {
      switch (t.state) {
        case kThreadRunning:
          t.state = kThreadEndAsked;
          break;
        case kThreadUnwinding:
          t.state = kThreadUnwound;
          break;
        case kThreadInExitHandler:
          t.state = kThreadToFree;
          break;
        default:
          // Asked to end already: the return runs again next time.
          if (f.code) f.code -= 2;
          break;
      }
      in.turn_end = kTurnFinished;
      return;
    }
    const int32_t callee_top = f.top;
    // The callee's top, read before the reset, bounds the values that pass_result moves to the
    // caller's top.
    f = CallFrame();
    --t.depth;
    CallFrame& caller = t.frame();
    pass_result(t, caller.top, callee_top, caller.discard != 0);
    if (caller.code) return;
  }
}

// ---- Calls ----

void exec_call(Ctx& c, bool discard) {
  // Operands: the function hash (4 bytes), a 4-byte cache key that is written back into the code,
  // and a signed 16-bit argument count.
  if (!c.operands(10)) return truncated(c);
  const uint32_t hash = rd32(c.ops);
  uint8_t* cache = c.ops + 4;
  const int16_t argc = static_cast<int16_t>(rd16(c.ops + 8));
  if (argc < 0) return fault(c, "関数呼び出しの引数の数が負です");
  if (!c.has(argc)) return fault(c, "関数呼び出しの引数がスタックにありません");
  c.f->discard = discard ? 1 : 0;
  // The return address is set before resolving, so the callee comes back to the instruction after
  // this call, and a failed lookup just goes on there.
  c.f->code = c.ops + 10;
  CodeRef target;
  // The key stored in the code, together with its address, finds a target resolved earlier. On a
  // miss the target is looked up by hash and the key that remember() returns is written into the
  // code, so the next run hits.
  if (const CodeRef* cached = c.in.call_targets.lookup(rd32(cache), cache)) {
    target = *cached;
  } else {
    target = module_find_function(c.engine, hash);
    if (c.in.turn_end != kTurnRun || !target.address) return;
    wr32(cache, c.in.call_targets.remember(cache, target));
  }
  open_call(c.engine, argc, target);
}

}  // namespace

void exec_builtin(Ctx& c, bool discard) {
  if (!c.operands(6)) return truncated(c);
  const uint32_t hash = rd32(c.ops);
  const int32_t argc = rd16(c.ops + 4);
  // The position of the opcode itself, used to run a waiting built-in again.
  uint8_t* const start = c.ops - 2;
  c.f->code = c.ops + 6;
  if (!c.has(argc)) return fault(c, "組み込み関数の引数がスタックにありません");
  const BuiltinDef* def = c.in.builtins.find(hash);
  if (!def) {
    script_errorf(c.engine, sjis("組み込み関数[%08X]は定義されていません").c_str(), hash);
    // If the error left the turn running, the arguments are dropped and an empty value stands in
    // as the result unless the result is discarded.
    if (c.in.turn_end != kTurnRun) return;
    c.drop(argc);
    if (!discard) c.push() = ScriptValue();
    return;
  }
  const BuiltinCall call{argc, discard};
  if (def->kind == BuiltinKind::kStackManaging) {
    def->handler(c.engine, call);
    return;
  }
  ScriptThread* const thread = c.t;
  const int32_t depth = thread->depth;
  const int32_t args_start = c.f->top - argc;
  const bool done = def->handler(c.engine, call);
  // A handler may end or free threads; only a thread still standing where it called gets its
  // result.
  if (!c.in.threads.alive(thread) || thread->depth != depth) return;
  CallFrame& f = thread->frame();
  // A waiting built-in that reports it is not done is replayed from its opcode in the next cycle,
  // and no result is passed yet.
  if (def->kind == BuiltinKind::kWaiting && !done) {
    f.code = start;  // the same call runs again in the next cycle
    if (c.in.turn_end == kTurnRun) c.in.turn_end = kTurnYield;
    return;
  }
  if (f.top < args_start) f.top = args_start;  // a handler that took too much
  // As a return does for a callee's frame, pass_result gets the range from args_start up to the
  // top the handler left.
  pass_result(*thread, args_start, f.top, discard);
}

namespace {

// ---- Control flow ----

void exec_jump(Ctx& c, uint16_t op) {
  if (!c.operands(4)) return truncated(c);
  // The signed offset counts from the byte after the operand: -10 lands 10 bytes before that
  // point. c.target gives null for a destination outside the body.
  const uint8_t* after = c.ops + 4;
  c.f->code = const_cast<uint8_t*>(after);
  bool take = true;
  if (op != kOpJump) {
    if (!c.has(1)) return fault(c, "条件の値がスタックにありません");
    const bool value = is_true(c.top());
    c.drop();
    take = op == kOpJumpIfTrue ? value : !value;
  }
  if (!take) return;
  uint8_t* to = c.target(after, rdi32(c.ops));
  if (!to) return fault(c, "ジャンプ先がコードの外です");
  c.f->code = to;
}

void exec_table_jump(Ctx& c) {
  if (!c.operands(2)) return truncated(c);
  const uint32_t n = rd16(c.ops);
  if (!c.operands(2 + 4ull * n)) return truncated(c);
  if (!c.has(1)) return fault(c, "分岐の値がスタックにありません");
  c.f->code = c.ops + 2 + 4 * n;
  int32_t v = int_of(c.top());
  c.drop();
  if (n == 0) return;  // no table: on with the next instruction
  // An index outside the table picks the last entry: with n = 3, both -1 and 7 use entry 2.
  if (v < 0 || static_cast<uint32_t>(v) >= n) v = static_cast<int32_t>(n - 1);
  const uint8_t* entry = c.ops + 2 + 4 * static_cast<uint32_t>(v);
  // Each entry's offset counts from the end of that entry, not from the end of the table.
  uint8_t* to = c.target(entry + 4, rdi32(entry));
  if (!to) return fault(c, "ジャンプ先がコードの外です");
  c.f->code = to;
}

void exec_arg_check(Ctx& c) {
  if (!c.operands(2)) return truncated(c);
  const uint16_t n = rd16(c.ops);
  if (!c.operands(2u + n)) return truncated(c);
  const uint8_t* types = c.ops + 2;
  c.f->code = c.ops + 2 + n;
  const int32_t base = c.f->base;
  // The caller's argument count lies just below the frame base, and a count that is not an integer
  // is taken as 0.
  const ScriptValue& count = c.t->stack[static_cast<size_t>(base - 1)];
  const int32_t m = count.type == kTypeInt ? count.i : 0;
  // With too few arguments, the callee gets n fresh defaults and a new count of n after the error,
  // and base moves above them. The arguments that were passed stay below.
  if (m < n) {
    script_error(c.engine, sjis("関数のパラメータが不足しています。"));
    if (c.in.turn_end != kTurnRun) return;
    // The function runs with default arguments: the first declared one just below the count.
    for (int i = n - 1; i >= 0; --i) {
      if (types[i] > kTypeStringArray) return fault(c, "引数の型が不正です");
      c.push() = default_value(c.engine, types[i]);
    }
    c.push() = ScriptValue::of_int(n);
    c.f->base = c.f->top;
    return;
  }
  // Argument i (counting from 1) lies i slots below the count: with n = 2 the first is at base - 2
  // and the second at base - 3. Every mismatch is reported while the turn keeps running.
  for (int i = 1; i <= n; ++i) {
    const int64_t at = int64_t{base} - 1 - i;
    if (at < 0) return fault(c, "引数がスタックにありません");
    if (types[i - 1] != c.t->stack[static_cast<size_t>(at)].type) {
      script_errorf(c.engine, sjis("関数のパラメータが(%d個中、%d番目)間違っています。").c_str(),
                    static_cast<int>(n), i);
      if (c.in.turn_end != kTurnRun) return;
    }
  }
}

void exec_line(Ctx& c) {
  if (!c.operands(2)) return truncated(c);
  const int32_t line = rd16(c.ops);
  c.f->code = c.ops + 2;
  c.f->line = line;
  // Only the thread with id 0 goes through mark_line, but the debugger hears every thread's lines,
  // after the frame's line is set so that a stop reports the new one.
  if (c.t->id == 0) mark_line(c.engine, line);
  debugger_line(c.engine, line);
}

// ---- Case tests ----

ScriptValue& case_subject(Ctx& c) {
  return c.t->variables.find_or_add(kCaseSubjectHash, kScopeThread, nullptr);
}

void exec_case(Ctx& c, uint16_t op) {
  if (!c.operands(4)) return truncated(c);
  if (!c.has(1)) return fault(c, "比較する値がスタックにありません");
  // The operand is where to go when the test fails; a subject instruction always goes there.
  uint8_t* after = c.ops + 4;
  c.f->code = after;
  uint8_t* to = c.target(after, rdi32(c.ops));
  if (!to) return fault(c, "ジャンプ先がコードの外です");
  const ScriptValue& value = c.top();
  if (op == kOpCaseSubject) {
    // The subject takes over the stack value's reference. The slot is cleared and popped so it is
    // not released twice, and the previous subject is released first.
    ScriptValue v = value;
    v.hash = kCaseSubjectHash;
    v.scope = kScopeThread;
    c.t->stack[static_cast<size_t>(--c.f->top)] = ScriptValue();  // its reference moves
    ScriptValue& subject = case_subject(c);
    value_destroy(subject);
    subject = v;
    c.f->code = to;
    return;
  }
  const ScriptValue& subject = case_subject(c);
  int cmp = 0;
  bool equal = false;
  // The case value's type picks the comparison, and the subject is converted to match: a float
  // case compares as floats, a string case compares text ignoring case, and anything else compares
  // as integers.
  if (value.type == kTypeFloat) {
    const float s = float_of(subject);
    cmp = s < value.f ? -1 : s > value.f ? 1 : 0;
    equal = s == value.f;
  } else if (value.type == kTypeString) {
    cmp = sjis_compare_nocase(as_text(subject), value.s->view());
    equal = cmp == 0;
  } else {
    const int32_t s = int_of(subject);
    const int32_t v = int_of(value);
    cmp = s < v ? -1 : s > v ? 1 : 0;
    equal = s == v;
  }
  bool holds = false;
  switch (op) {
    case kOpCaseEq:
      holds = equal;
      break;
    case kOpCaseLt:
      holds = cmp < 0;
      break;
    case kOpCaseGt:
      holds = cmp > 0;
      break;
    case kOpCaseGe:
      holds = cmp >= 0;
      break;
    case kOpCaseLe:
      holds = cmp <= 0;
      break;
    default:
      break;
  }
  if (!holds) c.f->code = to;
}

// ---- Skip, break and exit targets ----

void exec_target(Ctx& c, uint16_t op) {
  if (op == kOpSkipClear) {
    c.f->code = c.ops;
    c.f->skip_decide = c.f->skip_cancel = c.f->skip_middle = nullptr;
    return;
  }
  if (op == kOpBreak) {
    c.f->code = c.ops;
    // Searches from the current frame outward for a break target still ahead of that frame's code.
    // The first one found is taken and its wait cleared; if there is none, the break does nothing.
    for (int32_t d = c.t->depth; d >= 0; --d) {
      CallFrame& f = c.t->frames[static_cast<size_t>(d)];
      if (f.break_target && f.code < f.break_target) {
        f.code = f.break_target;
        f.break_target = nullptr;
        f.wait_until = 0;
        f.wait_aux = 0;
        return;
      }
    }
    return;
  }
  if (!c.operands(4)) return truncated(c);
  uint8_t* after = c.ops + 4;
  c.f->code = after;
  uint8_t* to = c.target(after, rdi32(c.ops));
  if (!to) return fault(c, "ジャンプ先がコードの外です");
  CallFrame& f = *c.f;
  ScriptThread& t = *c.t;
  // Records the target. If the thread already holds the matching pending request, it jumps now and
  // consumes both the request and the slot.
  auto jump_if = [&](bool& pending, uint8_t*& slot) {
    if (!pending) return;
    f.code = to;
    slot = nullptr;
    f.wait_until = 0;
    f.wait_aux = 0;
    pending = false;
  };
  switch (op) {
    case kOpSkipDecide:
      f.skip_decide = to;
      jump_if(t.pending_decide, f.skip_decide);
      break;
    case kOpSkipCancel:
      f.skip_cancel = to;
      jump_if(t.pending_cancel, f.skip_cancel);
      break;
    case kOpSkipMiddle:
      f.skip_middle = to;
      jump_if(t.pending_middle, f.skip_middle);
      break;
    case kOpSkipAll:
      f.skip_decide = f.skip_cancel = f.skip_middle = to;
      // All three slots share one target, so every pending request that is set is consumed and the
      // jump lands in the same place.
      jump_if(t.pending_decide, f.skip_decide);
      jump_if(t.pending_middle, f.skip_middle);
      jump_if(t.pending_cancel, f.skip_cancel);
      break;
    case kOpBreakTarget:
      f.break_target = to;
      break;
    case kOpExitTarget:
      f.exit_target = to;
      f.wait_until = 0;
      f.wait_aux = 0;
      break;
    default:
      break;
  }
}

// ---- Literals and message text ----

void exec_push_string(Ctx& c) {
  if (!c.operands(2)) return truncated(c);
  const uint16_t len = rd16(c.ops);
  if (!c.operands(2u + len)) return truncated(c);
  c.f->code = c.ops + 2 + len;
  const uint8_t* bytes = c.ops + 2;
  // Always a terminated text, also when the file's bytes lack the zero.
  const size_t text_len = (len > 0 && bytes[len - 1] == 0) ? len - 1u : len;
  ScriptValue v;
  v.type = kTypeString;
  // len = 5 ending in a zero gives a 4-byte string; len = 5 without the zero keeps all 5 bytes.
  v.s = string_from(c.engine, std::string_view(reinterpret_cast<const char*>(bytes), text_len));
  c.push() = v;
}

// The values a message control code takes, by its letter.
int control_value_count(std::string_view name) {
  if (name.empty()) return 0;
  // Only the first letter counts: any name beginning with 'f' takes 5 values, and an empty or
  // unlisted name takes none.
  switch (name[0]) {
    case 'c':
    case 'l':
    case 'o':
      return 2;
    case 'f':
      return 5;
    case 'g':
      return 6;
    case 's':
    case 't':
    case 'd':
      return 1;
    default:
      return 0;
  }
}

void exec_text(Ctx& c, uint16_t op) {
  if (op == kOpShowText) {
    c.f->code = c.ops;
    // When text_show returns true, the instruction is replayed from its opcode in the next cycle
    // and the turn yields.
    if (c.engine.host->text_show(c.engine)) {
      c.f->code = c.ops - 2;  // shown again next cycle
      if (c.in.turn_end == kTurnRun) c.in.turn_end = kTurnYield;
    }
    return;
  }
  if (!c.operands(2)) return truncated(c);
  const uint16_t len = rd16(c.ops);
  if (!c.operands(2u + len)) return truncated(c);
  uint8_t* const start = c.ops - 2;
  c.f->code = c.ops + 2 + len;
  const std::string_view bytes(reinterpret_cast<const char*>(c.ops + 2), len);
  if (op == kOpText) {
    // The console holds at most kPendingTextLimit bytes, cut at a character boundary.
    std::string& pending = c.in.pending_text;
    // Once the console is full, further text is dropped whole; otherwise the append may overshoot
    // and is trimmed back to the limit.
    if (pending.size() < kPendingTextLimit) {
      pending.append(bytes);
      pending.resize(sjis_cut(pending, kPendingTextLimit).size());
    }
    return;
  }
  // A time record waits here until its deadline; the record was applied when it was met.
  if (c.f->wait_aux == kWaitTextControl && c.f->wait_until != 0) {
    // Until the deadline the instruction replays from its opcode. Afterwards the wait is cleared
    // and execution moves past the control without applying it again.
    if (!deadline_passed(frame_time(c.engine), c.f->wait_until)) {
      c.f->code = start;
      if (c.in.turn_end == kTurnRun) c.in.turn_end = kTurnYield;
      return;
    }
    c.f->wait_until = 0;
    c.f->wait_aux = 0;
    return;
  }
  const std::string_view name = bytes.substr(0, bytes.find('\0'));
  const int count = control_value_count(name);
  if (!c.has(count)) return fault(c, "制御コードの値がスタックにありません");
  // The values lie in source order, the last on top.
  std::vector<ScriptValue> values;
  // Values are taken from the deepest to the top, so they end up in source order. Each gets its
  // own reference before drop releases the stack's.
  for (int i = count - 1; i >= 0; --i) {
    ScriptValue v = c.top(i);
    value_ref(v);
    values.push_back(v);
  }
  c.drop(count);
  ScriptThread* const thread = c.t;
  const int32_t depth = thread->depth;
  const bool waits = c.engine.host->text_control(c.engine, name, values);
  for (ScriptValue& v : values) value_destroy(v);
  // Only a thread still alive at the same depth is made to wait: its frame is marked
  // kWaitTextControl and replays from the opcode.
  if (waits && c.in.threads.alive(thread) && thread->depth == depth) {
    CallFrame& f = thread->frame();
    f.wait_aux = kWaitTextControl;
    f.code = start;
    if (c.in.turn_end == kTurnRun) c.in.turn_end = kTurnYield;
  }
}

// One instruction; false for an opcode that does not exist.
bool step(Ctx& c, uint16_t op) {
  switch (op) {
    case kOpPushInt:
      // The comma expression reports the fault but still returns true, because the opcode itself
      // is known.
      if (!c.operands(4)) return truncated(c), true;
      c.f->code = c.ops + 4;
      c.push() = ScriptValue::of_int(rdi32(c.ops));
      return true;
    case kOpPushString:
      exec_push_string(c);
      return true;
    case kOpPushFloat:
      if (!c.operands(4)) return truncated(c), true;
      c.f->code = c.ops + 4;
      c.push() = ScriptValue::of_float(rdf32(c.ops));
      return true;
    case kOpPop:
      c.f->code = c.ops;
      if (!c.has(1)) return fault(c, "取り除く値がスタックにありません"), true;
      c.drop();
      return true;
    case kOpToInt:
    case kOpToFloat: {
      c.f->code = c.ops;
      if (!c.has(1)) return fault(c, "変換する値がスタックにありません"), true;
      const ScriptValue& v = c.top();
      if (op == kOpToInt) {
        c.set_top_int(int_of(v));
      } else {
        c.set_top_float(float_of(v));
      }
      return true;
    }
    case kOpJump:
    case kOpJumpIfTrue:
    case kOpJumpIfFalse:
      exec_jump(c, op);
      return true;
    case kOpJumpTable:
      exec_table_jump(c);
      return true;
    case kOpCall:
      exec_call(c, false);
      return true;
    case kOpCallPop:
      exec_call(c, true);
      return true;
    case kOpReturn:
      c.f->code = c.ops;
      do_return(c.engine);
      return true;
    case kOpCheckArgs:
      exec_arg_check(c);
      return true;
    case kOpCallBuiltin:
      exec_builtin(c, false);
      return true;
    case kOpCallBuiltinPop:
      exec_builtin(c, true);
      return true;
    case kOpLine:
      exec_line(c);
      return true;
    case kOpCaseSubject:
    case kOpCaseEq:
    case kOpCaseLt:
    case kOpCaseGt:
    case kOpCaseGe:
    case kOpCaseLe:
      exec_case(c, op);
      return true;
    case kOpSkipDecide:
    case kOpSkipMiddle:
    case kOpSkipCancel:
    case kOpSkipAll:
    case kOpSkipClear:
    case kOpBreakTarget:
    case kOpBreak:
    case kOpExitTarget:
      exec_target(c, op);
      return true;
    case kOpText:
    case kOpShowText:
    case kOpTextControl:
      exec_text(c, op);
      return true;
    default:
      // Any other opcode is tried in the operator group and then the variable group; the result is
      // false only when neither knows it.
      return exec_operator(c, op) || exec_variable(c, op);
  }
}

}  // namespace
}  // namespace exec

void execute(Engine& engine) {
  Interp& in = engine.interp;
  ScriptThread* const thread = in.thread;
  if (!thread->frame().code) exec::do_return(engine);
  uint64_t budget = in.instruction_budget;
  while (in.turn_end == kTurnRun) {
    if (in.fast_path) {
      exec::run_fast(engine, *thread, budget);
      // The fast path also calls built-ins, which may end the turn.
      if (in.turn_end != kTurnRun) break;
    }
    // A budget of 0 means no limit. Otherwise the budget is counted down before each instruction
    // and the turn yields at 0: starting from 3, two instructions run and the third pass yields.
    if (budget != 0 && --budget == 0) {
      ++in.budget_yields;
      in.turn_end = kTurnYield;
      break;
    }
    CallFrame& f = thread->frame();
    Body* body = f.body;
    uint8_t* pc = f.code;
    if (!pc) {
      exec::do_return(engine);  // an abandoned frame unwinds
      continue;
    }
    exec::Ctx c{engine, in, thread, &f, pc + 2, body ? body->end() : nullptr};
    // pc must lie inside the body with room for the 2-byte opcode; otherwise the loop stops after
    // the fault.
    if (!body || pc < body->begin() || body->end() - pc < 2) {
      exec::fault(c, "実行位置がコードの外です");
      break;
    }
    const uint16_t op = exec::rd16(pc);
    // An unknown opcode is stepped over, so after the error execution goes on with the next
    // instruction.
    if (!exec::step(c, op)) {
      f.code = pc + 2;
      script_errorf(engine, sjis("コード[%04X]は定義されていません").c_str(),
                    static_cast<unsigned>(op));
    }
  }
}

}  // namespace vostel
