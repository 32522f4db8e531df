#include "script/debugger.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>

#include "common/encoding.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "script/host.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(std::exchange(other.fd_, -1));
  return *this;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

namespace {

// A debugger that keeps nesting sends inside our waits would otherwise grow our stack without
// end.
constexpr int kNestingMax = 16;
// Frames served by one dispatch, so that a chattering peer cannot hold the run cycle.
constexpr int kServeMax = 256;
// Bytes kept while we wait to write; a peer that floods us instead of reading is dropped.
constexpr size_t kInboxMax = 4 * (kDebugHeaderSize + kDebugDataMax);
// Strings one stop may report.
constexpr size_t kStringsMax = 4096;

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Frame {
  uint32_t tag = 0;
  uint32_t message = 0;
  int32_t w = 0;
  int32_t l = 0;
  std::vector<uint8_t> data;
};

enum class Io { kOk, kClosed, kFault };

// Moves what the socket holds into the inbox, waiting up to `timeout_ms` (-1: no limit) for
// something to arrive.
Io receive(int fd, std::vector<uint8_t>& inbox, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return Io::kFault;
  if (ready == 0) return Io::kOk;
  uint8_t buffer[16384];
  const size_t room = kInboxMax - std::min(kInboxMax, inbox.size());
  if (room == 0) return Io::kFault;
  ssize_t got = 0;
  do {
    got = ::recv(fd, buffer, std::min(sizeof buffer, room), MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return Io::kClosed;
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Io::kOk : Io::kFault;
  inbox.insert(inbox.end(), buffer, buffer + got);
  return Io::kOk;
}

// Writes all of `bytes`; while the peer's side is full, what it sends us is kept in the inbox so
// that two sides writing at once cannot block each other.
Io write_all(int fd, std::span<const uint8_t> bytes, std::vector<uint8_t>& inbox) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put =
        ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return errno == EPIPE || errno == ECONNRESET ? Io::kClosed : Io::kFault;
    }
    pollfd p{fd, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return Io::kFault;
    if (p.revents & POLLIN) {
      const Io io = receive(fd, inbox, 0);
      if (io != Io::kOk) return io;
    }
  }
  return Io::kOk;
}

std::vector<uint8_t> encode(uint32_t tag, uint32_t message, int32_t w, int32_t l,
                            std::span<const uint8_t> data) {
  std::vector<uint8_t> out(kDebugHeaderSize + data.size());
  put32(&out[0], static_cast<uint32_t>(out.size() - 4));
  put32(&out[4], tag);
  put32(&out[8], message);
  put32(&out[12], static_cast<uint32_t>(w));
  put32(&out[16], static_cast<uint32_t>(l));
  if (!data.empty()) std::memcpy(&out[kDebugHeaderSize], data.data(), data.size());
  return out;
}

void release_strings(Debugger& d) {
  for (auto& [id, s] : d.strings) string_unref(s);
  d.strings.clear();
}

void drop_link(Engine& engine, const char* why) {
  Debugger& d = *engine.debugger;
  if (!d.attached()) return;
  debug_logf(engine, "debugger : link closed (%s)", why);
  d.link.reset();
  d.inbox.clear();
}

bool check(Engine& engine, Io io) {
  if (io == Io::kClosed) drop_link(engine, "closed by the debugger");
  if (io == Io::kFault) drop_link(engine, std::strerror(errno));
  return io == Io::kOk;
}

bool write_frame(Engine& engine, uint32_t tag, uint32_t message, int32_t w, int32_t l,
                 std::span<const uint8_t> data = {}) {
  Debugger& d = *engine.debugger;
  if (!d.attached()) return false;
  return check(engine, write_all(d.link.get(), encode(tag, message, w, l, data), d.inbox));
}

// The first complete frame of the inbox. A frame that breaks the format ends the link, since
// nothing after it can be trusted to start where it seems to.
std::optional<Frame> take_frame(Engine& engine) {
  Debugger& d = *engine.debugger;
  if (d.inbox.size() < 4) return std::nullopt;
  const uint32_t size = get32(d.inbox.data());
  if (size < kDebugHeaderSize - 4 || size > kDebugHeaderSize - 4 + kDebugDataMax) {
    drop_link(engine, "malformed frame");
    return std::nullopt;
  }
  if (d.inbox.size() < size_t{4} + size) return std::nullopt;
  const uint8_t* p = d.inbox.data();
  Frame f;
  f.tag = get32(p + 4);
  f.message = get32(p + 8);
  f.w = static_cast<int32_t>(get32(p + 12));
  f.l = static_cast<int32_t>(get32(p + 16));
  const size_t n = size_t{4} + size - kDebugHeaderSize;
  const bool tag_known =
      f.tag == kDebugTagSend || f.tag == kDebugTagPost || f.tag == kDebugTagAnswer;
  if (!tag_known || (n > 0 && (f.message != kDebugCopyData || f.tag == kDebugTagAnswer))) {
    drop_link(engine, "malformed frame");
    return std::nullopt;
  }
  f.data.assign(p + kDebugHeaderSize, p + kDebugHeaderSize + n);
  d.inbox.erase(d.inbox.begin(), d.inbox.begin() + static_cast<std::ptrdiff_t>(4 + size));
  return f;
}

void serve_frame(Engine& engine, const Frame& f) {
  if (f.tag == kDebugTagAnswer) {
    drop_link(engine, "answer without a question");
    return;
  }
  // The debugger's copy-data has no meaning for us; it is taken like any unknown message.
  const int32_t result =
      f.message == kDebugCopyData ? 0 : debugger_message(engine, f.message, f.w, f.l);
  if (f.tag == kDebugTagSend) write_frame(engine, kDebugTagAnswer, f.message, result, 0);
}

// Sends and waits for the answer, serving whatever the debugger sends meanwhile; 0 when the
// link is gone.
int32_t send_message(Engine& engine, uint32_t message, int32_t w, int32_t l,
                     std::span<const uint8_t> data = {}) {
  Debugger& d = *engine.debugger;
  if (!d.attached()) return 0;
  if (d.sends_waiting >= kNestingMax) {
    drop_link(engine, "messages nested too deeply");
    return 0;
  }
  if (!write_frame(engine, kDebugTagSend, message, w, l, data)) return 0;
  ++d.sends_waiting;
  int32_t result = 0;
  while (d.attached()) {
    std::optional<Frame> f = take_frame(engine);
    if (!f) {
      if (d.attached()) check(engine, receive(d.link.get(), d.inbox, -1));
      continue;
    }
    if (f->tag == kDebugTagAnswer) {
      if (f->message != message) {
        drop_link(engine, "answer to another message");
      } else {
        result = f->w;
      }
      break;
    }
    serve_frame(engine, *f);
  }
  --d.sends_waiting;
  return result;
}

// One round of message dispatch inside a wait: the debugger's, then the window's. True when the
// debugger had something.
bool dispatch_once(Engine& engine) {
  const int served = debugger_serve(engine);
  engine.host->window_messages(engine);
  return served > 0;
}

// Strings get ids only while the engine stands at a line: at any other time the script may drop
// the string before the debugger asks for its text.
int32_t string_id(Debugger& d, ScriptString* s) {
  if (!d.at_line || !s) return 0;
  for (const auto& [id, known] : d.strings) {
    if (known == s) return id;
  }
  if (d.strings.size() >= kStringsMax) return 0;
  const int32_t id = d.next_string_id;
  // Ids are never reused within a run, so a stale one can never name a newer string.
  d.next_string_id = id == INT32_MAX ? 1 : id + 1;
  string_ref(s);
  d.strings.emplace_back(id, s);
  return id;
}

uint32_t payload(Debugger& d, const ScriptValue& v) {
  switch (v.type) {
    case kTypeInt:
    case kTypeFloat:
      return v.bits();
    case kTypeString:
      return static_cast<uint32_t>(string_id(d, v.s));
    default:
      return 0;
  }
}

void send_value(Engine& engine, const ScriptValue& v) {
  uint8_t bytes[kDebugValueSize];
  put32(bytes, v.hash);
  put32(bytes + 4, v.type);
  put32(bytes + 8, v.scope);
  put32(bytes + 12, payload(*engine.debugger, v));
  send_message(engine, kDebugCopyData, engine.debugger->handle, kDebugCopyValue, bytes);
}

// Local slot `w` of the current frame (negative slots are the arguments), when it lies on the
// frame's stack.
ScriptValue* local_slot(Engine& engine, int32_t w) {
  ScriptThread* t = engine.interp.thread;
  if (!t || !engine.interp.threads.alive(t)) return nullptr;
  const CallFrame& f = t->frame();
  const int64_t index = int64_t{f.base} + w;
  if (index < 0 || index >= f.top || static_cast<uint64_t>(index) >= t->stack.size()) {
    return nullptr;
  }
  return &t->stack[static_cast<size_t>(index)];
}

ScriptString* reported_string(const Debugger& d, int32_t id) {
  for (const auto& [known, s] : d.strings) {
    if (known == id) return s;
  }
  return nullptr;
}

int32_t send_text(Engine& engine, int32_t id) {
  const ScriptString* s = reported_string(*engine.debugger, id);
  if (!s) return -1;
  const std::string_view text = s->view().substr(0, kDebugDataMax - 1);
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  send_message(engine, kDebugCopyData, engine.debugger->handle, kDebugCopyText, bytes);
  return 0;
}

int32_t add_breakpoint(Engine& engine, uint32_t hash, int32_t line) {
  std::vector<Breakpoint>& table = engine.debugger->breakpoints;
  for (const Breakpoint& b : table) {
    if (b.module_hash == hash && b.line == line) return 1;
  }
  if (table.size() >= kBreakpointMax) {
    error_box(engine, sjis("BreakPointが多すぎます。"));
    return 1;
  }
  table.push_back({hash, line});
  return 0;
}

int32_t remove_breakpoint(Engine& engine, uint32_t hash, int32_t line) {
  std::vector<Breakpoint>& table = engine.debugger->breakpoints;
  const auto it = std::find_if(table.begin(), table.end(), [&](const Breakpoint& b) {
    return b.module_hash == hash && b.line == line;
  });
  if (it == table.end()) return 1;
  table.erase(it);
  return 0;
}

// Stepping is only taken while stopped, where the current thread and depth mean something.
int32_t step(Engine& engine, bool Debugger::*mode) {
  Debugger& d = *engine.debugger;
  if (!d.stopped) return 0;
  const ScriptThread* t = engine.interp.thread;
  if (mode && t) {
    d.*mode = true;
    d.step_depth = t->depth;
    d.step_thread = t->id;
  }
  ++d.acks;
  return 0;
}

// The question is asked with the error icon, as the other complaints about a broken run are.
bool ask_wait_longer(Engine& engine) {
  engine.host->before_error_box(engine);
  engine.platform.window_to_front();
  return engine.platform.message_box(
             BoxKind::kError, BoxButtons::kYesNo, cp932_to_utf8_lossy(engine.title),
             "デバッガが応答していません。もう１０秒待ちますか？") == BoxAnswer::kYes;
}

void wait_for_debugger(Engine& engine) {
  Debugger& d = *engine.debugger;
  for (;;) {
    d.acks = 0;
    debugger_message(engine, kDebugBreakClear, 0, 0);
    send_message(engine, kDebugWait, 0, 0);
    // The platform's clock, so that a virtual clock lets the wait pass without real time.
    const uint32_t start = engine.platform.now_ms();
    while (d.attached() && d.acks == 0 && engine.platform.now_ms() - start < kDebugWaitMs) {
      if (!dispatch_once(engine)) engine.platform.sleep_ms(1);
    }
    // A link that broke cannot answer any more; asking the player would not help.
    if (!d.attached() || d.acks > 0) return;
    if (!ask_wait_longer(engine)) end_program(engine, 1);
  }
}

}  // namespace

Debugger::~Debugger() {
  if (attached()) {
    write_all(link.get(), encode(kDebugTagPost, kDebugExit, 0, 0, {}), inbox);
  }
  release_strings(*this);
}

std::optional<uint64_t> debugger_number(std::string_view argument) {
  constexpr std::string_view kKey = "/DEBUG:";
  const size_t at = argument.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = argument.substr(at + kKey.size());
  uint64_t number = 0;
  size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
    if (digits == kDebugNumberDigits) return std::nullopt;
    number = number * 10 + static_cast<uint64_t>(rest[digits] - '0');
  }
  if (digits == 0 || number == 0) return std::nullopt;
  if (digits < rest.size() && rest[digits] != ' ' && rest[digits] != '\t') return std::nullopt;
  return number;
}

std::string debugger_socket_path(uint64_t number) {
  const std::string folder = runtime_dir();
  if (folder.empty()) return std::string();
  return folder + "/vostel-debug-" + std::to_string(number);
}

bool debugger_peer_allowed(int fd, uid_t uid) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) {
    return false;
  }
  return cred.uid == uid;
}

bool debugger_attach(Engine& engine, std::string_view argument) {
  Debugger& d = *engine.debugger;
  if (d.attached()) return true;
  const std::optional<uint64_t> number = debugger_number(argument);
  if (!number) return false;
  const std::string path = debugger_socket_path(*number);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    debug_logf(engine, "debugger_attach : no usable socket path for [%llu]",
               static_cast<unsigned long long>(*number));
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid() ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    debug_logf(engine, "debugger_attach : [%s] cannot be reached (%s)", path.c_str(),
               std::strerror(errno));
    return false;
  }
  if (!debugger_peer_allowed(fd.get(), ::geteuid())) {
    debug_logf(engine, "debugger_attach : [%s] is run by another user; refused", path.c_str());
    return false;
  }
  d.link = std::move(fd);
  d.inbox.clear();
  d.handle = static_cast<int32_t>(::getpid());
  send_message(engine, kDebugAttach, d.handle, 0);
  wait_for_debugger(engine);
  if (!d.attached()) return false;
  debugger_message(engine, kDebugBreak, 0, 0);
  return true;
}

void pump_messages(Engine& engine) { dispatch_once(engine); }

void debugger_line(Engine& engine, int32_t line) {
  Debugger& d = *engine.debugger;
  ScriptThread* t = engine.interp.thread;
  // A stop never nests: whatever runs while we wait does not stop again.
  if (!d.attached() || d.at_line || !t) return;
  const CallFrame& f = t->frame();
  const ScriptModule* module = f.body ? f.body->module : nullptr;
  bool stop = false;
  if (d.step_thread == -1 || d.step_thread == t->id) {
    stop = d.step_next || (d.step_over && t->depth <= d.step_depth) ||
           (d.step_deeper && t->depth > d.step_depth);
  }
  if (!stop && module) {
    stop = std::any_of(d.breakpoints.begin(), d.breakpoints.end(), [&](const Breakpoint& b) {
      return b.module_hash == module->name_hash && b.line == line;
    });
  }
  if (!stop) return;

  uint8_t where[kDebugStopSize] = {};
  if (module) std::memcpy(where, module->name.data(), std::min<size_t>(module->name.size(), 63));
  put32(where + 68, static_cast<uint32_t>(line));
  d.at_line = true;
  send_message(engine, kDebugCopyData, d.handle, kDebugCopyStop, where);
  d.acks = 0;
  d.step_next = d.step_over = d.step_deeper = false;
  d.stopped = true;
  while (d.attached() && d.acks == 0) {
    if (!dispatch_once(engine)) engine.platform.sleep_ms(1);
  }
  d.stopped = false;
  d.at_line = false;
  release_strings(d);
}

int debugger_serve(Engine& engine) {
  Debugger& d = *engine.debugger;
  // Inside one of our sends the waiting send takes the frames itself: its answer must not be
  // taken here.
  if (d.sends_waiting > 0) return 0;
  int served = 0;
  while (d.attached() && served < kServeMax) {
    std::optional<Frame> f = take_frame(engine);
    if (!f) {
      const size_t before = d.inbox.size();
      if (!d.attached() || !check(engine, receive(d.link.get(), d.inbox, 0))) break;
      if (d.inbox.size() == before) break;
      continue;
    }
    serve_frame(engine, *f);
    ++served;
  }
  return served;
}

int32_t debugger_message(Engine& engine, uint32_t message, int32_t w, int32_t l) {
  Debugger& d = *engine.debugger;
  const uint32_t hash = static_cast<uint32_t>(w);
  switch (message) {
    case kDebugAck:
      ++d.acks;
      return 0;
    case kDebugBreakAdd:
      return add_breakpoint(engine, hash, l);
    case kDebugBreakClear:
      d.breakpoints.clear();
      return 0;
    case kDebugBreakRemove:
      return remove_breakpoint(engine, hash, l);
    case kDebugBreak:
      d.step_next = true;
      d.step_thread = -1;
      return 0;
    case kDebugVariable:
      if (const ScriptValue* v = var_find_any(engine, hash)) {
        send_value(engine, *v);
        return 0;
      }
      return -1;
    case kDebugText:
      return send_text(engine, w);
    case kDebugLocal:
      if (const ScriptValue* v = local_slot(engine, w)) {
        send_value(engine, *v);
        return 0;
      }
      return -1;
    case kDebugLocalPayload: {
      const ScriptValue* v = local_slot(engine, w);
      return v ? static_cast<int32_t>(payload(d, *v)) : 0;
    }
    case kDebugPayload: {
      const ScriptValue* v = var_find_any(engine, hash);
      return v ? static_cast<int32_t>(payload(d, *v)) : 0;
    }
    case kDebugStepOver:
      return step(engine, &Debugger::step_over);
    case kDebugStepNext:
      return step(engine, &Debugger::step_next);
    case kDebugStepDeeper:
      return step(engine, &Debugger::step_deeper);
    case kDebugContinue:
      return step(engine, nullptr);
    default:
      return 0;
  }
}

void debugger_detach(Engine& engine) {
  Debugger& d = *engine.debugger;
  if (d.attached()) {
    write_frame(engine, kDebugTagPost, kDebugExit, 0, 0);
    d.link.reset();
    d.inbox.clear();
  }
  release_strings(d);
  d.stopped = false;
  d.at_line = false;
}

}  // namespace vostel
