/*
 * Plays the debugger side of the engine's debug link over a Unix stream socket, for tests. The
 * constructor listens on the path for a number, the engine is started with argument() and
 * connects, and attach() accepts it, takes the engine's handle from the first message and answers
 * it; every later call needs that link. Frames are a little-endian length counting 16 header bytes
 * plus data, then tag, message, w and l. request() reads until its own answer, answering and
 * keeping value and text copies in copies_ and queueing any other message in pending_, which
 * next() hands to stop(), answer_wait() and expect_exit().
 */
#include "debugger/debug_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/name_hash.h"

namespace vostel::test {
namespace {

// Only a safety net against a hung engine; no test waits this long when it passes.
constexpr int kSafetyMs = 30000;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// p[3] is cast before the shift by 24, so a top byte of 0x80 or more cannot overflow the int
// promotion.
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// The process id times 1000, plus a per-process counter taken modulo 1000, keeps numbers apart
// between concurrent test processes and between up to 1000 clients in one process.
uint64_t unique_debug_number() {
  static std::atomic<uint64_t> counter{0};
  return static_cast<uint64_t>(::getpid()) * 1000 + (++counter % 1000);
}

DebugClient::DebugClient(uint64_t number) : path_(debugger_socket_path(number)), number_(number) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating zero, hence the >=.
  if (path_.empty() || path_.size() >= sizeof address.sun_path) {
    ADD_FAILURE() << "no socket path for " << number;
    return;
  }
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  ::unlink(path_.c_str());
  // A backlog of 1: only one engine is expected to connect.
  listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener_.valid() ||
      ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.get(), 1) != 0) {
    ADD_FAILURE() << "cannot listen on " << path_ << ": " << std::strerror(errno);
    // With the listener reset, attach() fails at once instead of polling a socket that never
    // bound.
    listener_.reset();
  }
}

DebugClient::~DebugClient() {
  close();
  // The socket file is removed only when this client bound it.
  if (listener_.valid()) ::unlink(path_.c_str());
}

std::string DebugClient::argument() const { return "/DEBUG:" + std::to_string(number_); }

void DebugClient::close() {
  // Shut down first: an engine thread blocked in poll() sees the end even before the close.
  if (link_.valid()) ::shutdown(link_.get(), SHUT_RDWR);
  link_.reset();
}

bool DebugClient::attach() {
  pollfd p{listener_.get(), POLLIN, 0};
  if (!listener_.valid() || ::poll(&p, 1, kSafetyMs) != 1) {
    ADD_FAILURE() << "the engine did not connect";
    return false;
  }
  link_.reset(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!link_.valid()) {
    ADD_FAILURE() << "accept: " << std::strerror(errno);
    return false;
  }
  const std::optional<DebugFrame> hello = next();
  if (!hello || hello->message != kDebugAttach || hello->tag != kDebugTagSend) {
    ADD_FAILURE() << "no announcement";
    return false;
  }
  // stop() and request() later check that copy messages carry this same handle in w.
  engine_handle_ = hello->w;
  answer(*hello, 0);
  return true;
}

bool DebugClient::answer_wait(bool acknowledge) {
  const std::optional<DebugFrame> wait = next();
  if (!wait || wait->message != kDebugWait || wait->tag != kDebugTagSend) {
    ADD_FAILURE() << "no wait message";
    return false;
  }
  // Acknowledged before the answer, so the engine has it the moment its send returns.
  if (acknowledge) request(kDebugAck);
  answer(*wait, 0);
  return true;
}

bool DebugClient::send_frame(uint32_t tag, uint32_t message, int32_t w, int32_t l,
                             const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  // The length counts tag, message, w, l and the data, but not the length word itself.
  put32(out, static_cast<uint32_t>(16 + data.size()));
  put32(out, tag);
  put32(out, message);
  put32(out, static_cast<uint32_t>(w));
  put32(out, static_cast<uint32_t>(l));
  out.insert(out.end(), data.begin(), data.end());
  size_t done = 0;
  while (link_.valid() && done < out.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would end
    // the test process.
    const ssize_t put = ::send(link_.get(), out.data() + done, out.size() - done, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  // False when the link was closed before or during the send.
  return link_.valid();
}

std::optional<DebugFrame> DebugClient::read_frame() {
  for (;;) {
    if (inbox_.size() >= 4) {
      const uint32_t size = get32(inbox_.data());
      // A size below 16 cannot hold the header, and one above 16 + kDebugDataMax is refused before
      // anything is buffered, so a corrupt length cannot make the loop wait for more data forever.
      if (size < 16 || size > 16 + kDebugDataMax) {
        ADD_FAILURE() << "malformed frame size " << size;
        return std::nullopt;
      }
      if (inbox_.size() >= 4 + size) {
        DebugFrame f;
        f.tag = get32(&inbox_[4]);
        f.message = get32(&inbox_[8]);
        f.w = static_cast<int32_t>(get32(&inbox_[12]));
        f.l = static_cast<int32_t>(get32(&inbox_[16]));
        // The data runs from byte 20, after the length and the four header words, to 4 + size.
        // Erasing the frame leaves the next one at the front of inbox_.
        f.data.assign(inbox_.begin() + 20, inbox_.begin() + 4 + size);
        inbox_.erase(inbox_.begin(), inbox_.begin() + 4 + size);
        return f;
      }
    }
    if (!link_.valid()) return std::nullopt;
    pollfd p{link_.get(), POLLIN, 0};
    if (::poll(&p, 1, kSafetyMs) != 1) {
      ADD_FAILURE() << "the engine fell silent";
      return std::nullopt;
    }
    uint8_t buffer[4096];
    const ssize_t got = ::recv(link_.get(), buffer, sizeof buffer, 0);
    // 0 means the engine closed the link.
    if (got <= 0) return std::nullopt;
    inbox_.insert(inbox_.end(), buffer, buffer + got);
  }
}

std::optional<DebugFrame> DebugClient::next() {
  // Messages queued by request() come first, in arrival order. An answer here fails the test
  // because only request() waits for answers.
  if (!pending_.empty()) {
    DebugFrame f = std::move(pending_.front());
    pending_.pop_front();
    return f;
  }
  std::optional<DebugFrame> f = read_frame();
  if (f && f->tag == kDebugTagAnswer) {
    ADD_FAILURE() << "an answer nobody asked for: " << f->message;
    return std::nullopt;
  }
  return f;
}

void DebugClient::answer(const DebugFrame& frame, int32_t result) {
  // Only frames sent with kDebugTagSend get a reply.
  if (frame.tag == kDebugTagSend) send_frame(kDebugTagAnswer, frame.message, result, 0);
}

std::optional<DebugStop> DebugClient::stop() {
  const std::optional<DebugFrame> f = next();
  if (!f || f->message != kDebugCopyData || f->l != kDebugCopyStop) {
    ADD_FAILURE() << "no stop notification"
                  << (f ? " (message " + std::to_string(f->message) + ")" : "");
    return std::nullopt;
  }
  EXPECT_EQ(f->w, engine_handle_);
  // The notification is answered before its size is checked, so the engine gets its reply even for
  // a malformed one.
  answer(*f, 1);
  if (f->data.size() != kDebugStopSize) {
    ADD_FAILURE() << "stop notification of " << f->data.size() << " bytes";
    return std::nullopt;
  }
  DebugStop stop;
  const auto* name = reinterpret_cast<const char*>(f->data.data());
  // strnlen stops at 64 when no zero lies inside the name field, and the next check then fails.
  // Bytes 64 to 67 must be zero, and 68 to 71 hold the line.
  stop.module.assign(name, strnlen(name, 64));
  EXPECT_LT(stop.module.size(), 64u);
  EXPECT_EQ(get32(&f->data[64]), 0u);
  stop.line = static_cast<int32_t>(get32(&f->data[68]));
  return stop;
}

bool DebugClient::expect_exit() {
  const std::optional<DebugFrame> f = next();
  if (!f || f->message != kDebugExit) {
    ADD_FAILURE() << "no exit notice";
    return false;
  }
  answer(*f, 0);
  return true;
}

int32_t DebugClient::request(uint32_t message, int32_t w, int32_t l) {
  // Cleared first, so copy_of_kind() sees only copies that came with this request.
  copies_.clear();
  if (!send_frame(kDebugTagSend, message, w, l)) {
    ADD_FAILURE() << "cannot send " << message;
    // INT32_MIN marks a failed exchange, apart from the engine's results such as 0 and -1.
    return INT32_MIN;
  }
  for (;;) {
    std::optional<DebugFrame> f = read_frame();
    if (!f) {
      ADD_FAILURE() << "no answer to " << message;
      return INT32_MIN;
    }
    if (f->tag == kDebugTagAnswer) {
      EXPECT_EQ(f->message, message);
      return f->w;
    }
    // Value and text copies are answered with 1 and kept. Anything else, such as a stop or exit
    // notice, waits in pending_ for next().
    if (f->message == kDebugCopyData && (f->l == kDebugCopyValue || f->l == kDebugCopyText)) {
      EXPECT_EQ(f->w, engine_handle_);
      answer(*f, 1);
      copies_.push_back(std::move(*f));
    } else {
      pending_.push_back(std::move(*f));
    }
  }
}

std::optional<std::vector<uint8_t>> DebugClient::copy_of_kind(int32_t kind) const {
  std::optional<std::vector<uint8_t>> out;
  for (const DebugFrame& f : copies_) {
    if (f.l != kind) continue;
    // Two copies of one kind fail the test, and the last one is returned.
    EXPECT_FALSE(out) << "two copies of kind " << kind;
    out = f.data;
  }
  return out;
}

int32_t DebugClient::add_breakpoint(std::string_view module, int32_t line) {
  // The module is sent by its name hash in w, with the line in l.
  return request(kDebugBreakAdd, static_cast<int32_t>(name_hash(module)), line);
}

int32_t DebugClient::remove_breakpoint(std::string_view module, int32_t line) {
  return request(kDebugBreakRemove, static_cast<int32_t>(name_hash(module)), line);
}

namespace {

std::optional<DebugValue> value_from(int32_t result,
                                     const std::optional<std::vector<uint8_t>>& data) {
  // -1 means no value, and then no copy may have come. Otherwise the result must be 0 with a
  // 16-byte copy read as four little-endian words.
  if (result == -1) {
    EXPECT_FALSE(data) << "a value sent with the answer -1";
    return std::nullopt;
  }
  EXPECT_EQ(result, 0);
  if (!data || data->size() != kDebugValueSize) {
    ADD_FAILURE() << "no 16-byte value";
    return std::nullopt;
  }
  const uint8_t* p = data->data();
  return DebugValue{get32(p), get32(p + 4), get32(p + 8), get32(p + 12)};
}

}  // namespace

std::optional<DebugValue> DebugClient::variable(std::string_view name) {
  const int32_t result = request(kDebugVariable, static_cast<int32_t>(name_hash(name)));
  return value_from(result, copy_of_kind(kDebugCopyValue));
}

std::optional<DebugValue> DebugClient::local(int32_t slot) {
  const int32_t result = request(kDebugLocal, slot);
  return value_from(result, copy_of_kind(kDebugCopyValue));
}

std::optional<std::string> DebugClient::text(uint32_t id) {
  const int32_t result = request(kDebugText, static_cast<int32_t>(id));
  const std::optional<std::vector<uint8_t>> data = copy_of_kind(kDebugCopyText);
  if (result == -1) {
    EXPECT_FALSE(data) << "a text sent with the answer -1";
    return std::nullopt;
  }
  EXPECT_EQ(result, 0);
  // The copy must end in a zero, which is dropped from the returned string.
  if (!data || data->empty() || data->back() != 0) {
    ADD_FAILURE() << "no zero-terminated text";
    return std::nullopt;
  }
  return std::string(data->begin(), data->end() - 1);
}

}  // namespace vostel::test
