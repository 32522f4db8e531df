// The link to an external script debugger: it sets breakpoints, steps through script lines and
// reads variables while the interpreter stands still at a line instruction.
//
// The debugger program listens on a Unix-domain stream socket named "vostel-debug-<n>" in the
// runtime folder (runtime_dir()); "/DEBUG:<n>" on the command line makes the engine connect to
// it. Only a peer running under our own user id is accepted.
//
// Both sides exchange frames, every field little-endian:
//
//   offset  size  field
//   0       4     size     bytes after this field: 16 + n, with n <= kDebugDataMax
//   4       4     tag      1 send (the sender waits for the answer), 2 post (no answer),
//                          3 answer (to the innermost send still waiting on the other side)
//   8       4     message  message id; an answer repeats the id of the send it answers
//   12      4     w        first parameter (signed); an answer carries its result here
//   16      4     l        second parameter (signed); kDebugCopyData: the kind
//   20      n     data     bytes of a kDebugCopyData frame; n is 0 for every other frame
//
// A side waiting for an answer keeps serving the sends and posts that arrive meanwhile, so sends
// nest: the debugger may read variables (40974), whose value arrives as a copy-data send of the
// engine, while it handles the engine's stop notification. Answers come innermost first. Our
// sends wait for their answers without a time limit; a malformed frame, an answer to a send that
// is not the innermost waiting one, or sends nested more than 16 deep end the link, and a link
// that ends lets the script go on without a debugger.
//
// Engine to debugger: 40960 attach (w = our handle), 40962 "are you there" (the debugger answers
// after sending 40963), 40961 the program ends (a post), and copy-data: kind 0 stop at a line
// (72 bytes: module name cut to 63 bytes and zero-filled in 0-63, 64-67 zero, 68-71 the line),
// kind 1 a value (16 bytes: hash, type, scope, payload; all u32), kind 2 a text (its bytes and
// a terminating zero). Copy-data carries our handle in w.
//
// Debugger to engine: see debugger_message(). A string value's payload is not a pointer but an
// id (1, 2, ...) that 40975 turns into the text; ids are handed out only while the engine stands
// at a line and die when the debugger lets it go on. An array's payload is 0.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostel {

struct Engine;
struct ScriptString;

enum DebugMessage : uint32_t {
  kDebugCopyData = 74,
  kDebugAttach = 40960,
  kDebugExit = 40961,
  kDebugWait = 40962,
  kDebugAck = 40963,
  kDebugBreakAdd = 40964,
  kDebugBreakClear = 40965,
  kDebugStepOver = 40967,
  kDebugStepNext = 40968,
  kDebugStepDeeper = 40969,
  kDebugContinue = 40970,
  kDebugBreakRemove = 40972,
  kDebugBreak = 40973,
  kDebugVariable = 40974,
  kDebugText = 40975,
  kDebugLocal = 40977,
  kDebugLocalPayload = 40978,
  kDebugPayload = 40979,
};

enum DebugCopyKind : int32_t {
  kDebugCopyStop = 0,
  kDebugCopyValue = 1,
  kDebugCopyText = 2,
};

enum DebugTag : uint32_t {
  kDebugTagSend = 1,
  kDebugTagPost = 2,
  kDebugTagAnswer = 3,
};

inline constexpr size_t kDebugHeaderSize = 20;
inline constexpr size_t kDebugDataMax = 65536;
inline constexpr size_t kDebugStopSize = 72;
inline constexpr size_t kDebugValueSize = 16;
inline constexpr size_t kBreakpointMax = 64;
// Digits after "/DEBUG:" that are read as the socket number.
inline constexpr size_t kDebugNumberDigits = 13;
// How long (platform clock) the engine waits for the debugger's first acknowledgement before
// asking whether to wait longer.
inline constexpr uint32_t kDebugWaitMs = 10000;

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct Breakpoint {
  uint32_t module_hash = 0;  // name hash of the normalised module name
  int32_t line = 0;
};

struct Debugger {
  Debugger() = default;
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;
  // Tells a still-linked debugger that we are gone.
  ~Debugger();

  bool attached() const { return link.valid(); }

  UniqueFd link;
  std::vector<uint8_t> inbox;  // received bytes not yet taken as frames
  int32_t handle = 0;          // stands in for the main window's handle: our process id
  int32_t acks = 0;
  std::vector<Breakpoint> breakpoints;  // insertion order, at most kBreakpointMax
  bool step_next = false;
  bool step_over = false;
  bool step_deeper = false;
  int32_t step_depth = 0;
  int32_t step_thread = -1;  // -1: any thread
  bool stopped = false;      // waiting at a line for the debugger to let us go on
  bool at_line = false;      // from the stop notification until we go on; string ids live
  // Strings reported during the current stop, each holding one reference.
  std::vector<std::pair<int32_t, ScriptString*>> strings;
  int32_t next_string_id = 1;
  int sends_waiting = 0;  // our sends still waiting for their answers (nesting)
};

// The socket number in a command line or argument holding "/DEBUG:<n>": up to 13 decimal digits
// ending the text or followed by a blank. Anything else, or 0, means no debugger.
std::optional<uint64_t> debugger_number(std::string_view argument);
// "<runtime folder>/vostel-debug-<n>"; empty when there is no private runtime folder.
std::string debugger_socket_path(uint64_t number);
// True when the process at the other end of the connected socket runs as `uid`.
bool debugger_peer_allowed(int fd, uid_t uid);

// Connects to the debugger named by "/DEBUG:<n>", announces us and waits for its answer (asking
// the player after every ten seconds of silence; giving up ends the program with exit code 1),
// and arranges to stop at the first line. False when no
// debugger was named or none could be reached (the reason goes to the debug log).
bool debugger_attach(Engine& engine, std::string_view argument);
// At every line instruction: stops when a step or a breakpoint asks for it, and then serves the
// debugger until it lets the script go on.
void debugger_line(Engine& engine, int32_t line);
// Serves every complete message that the debugger has sent; the number served.
int debugger_serve(Engine& engine);
// Dispatches what is pending, as the run cycle does: the debugger's messages, then the
// window's (through the script host).
void pump_messages(Engine& engine);
// The handler of the debugger's messages; the answer returned to it (0 unless said otherwise):
//   40963 acknowledgement;
//   40964 / 40972 add / remove the breakpoint (module name hash w, line l): 1 when it is already
//         there / not there (and 1 with an error box when the table is full);
//   40965 remove all breakpoints;  40973 stop at the next line of any thread;
//   40974 the variable with hash w as a kind 1 copy (-1 when there is none);
//   40975 the text of string id w as a kind 2 copy (-1 for an id not reported in this stop);
//   40977 local slot w of the current frame as a kind 1 copy (-1 outside the frame's stack);
//   40978 / 40979 the payload of local slot w / of the variable with hash w;
//   40967 / 40968 / 40969 step over / next / deeper, 40970 go on: only while stopped.
int32_t debugger_message(Engine& engine, uint32_t message, int32_t w, int32_t l);
// Tells the debugger that the program ends and closes the link.
void debugger_detach(Engine& engine);

}  // namespace vostel
