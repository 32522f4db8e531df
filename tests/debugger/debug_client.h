// The debugger's end of the link, for tests: it listens on the socket that "/DEBUG:<n>" names,
// accepts the engine (in this process or another one) and speaks the frame protocol described in
// script/debugger.h. Its frames are encoded here on their own, so that a mistake in the engine's
// encoder cannot hide behind the same mistake on this side.
//
// Every wait ends after a safety timeout (a test failure), never on its own clock.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "script/debugger.h"

namespace vostel::test {

struct DebugFrame {
  uint32_t tag = 0;
  uint32_t message = 0;
  int32_t w = 0;
  int32_t l = 0;
  std::vector<uint8_t> data;
};

struct DebugStop {
  std::string module;
  int32_t line = 0;
  bool operator==(const DebugStop&) const = default;
};

// The 16 bytes of a value as the engine reports it.
struct DebugValue {
  uint32_t hash = 0;
  uint32_t type = 0;
  uint32_t scope = 0;
  uint32_t payload = 0;
  bool operator==(const DebugValue&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DebugStop& s) {
  return out << s.module << "(" << s.line << ")";
}
inline std::ostream& operator<<(std::ostream& out, const DebugValue& v) {
  return out << "{hash " << v.hash << ", type " << v.type << ", scope " << v.scope << ", payload "
             << v.payload << "}";
}

// A socket number that no other test (or test process) uses at the same time.
uint64_t unique_debug_number();

class DebugClient {
 public:
  // Listens on debugger_socket_path(number), replacing a socket left behind.
  explicit DebugClient(uint64_t number);
  DebugClient(const DebugClient&) = delete;
  DebugClient& operator=(const DebugClient&) = delete;
  ~DebugClient();

  // "/DEBUG:<n>", the engine's argument.
  std::string argument() const;
  const std::string& path() const { return path_; }
  // Ends the connection; an engine waiting for us then goes on without a debugger.
  void close();

  // Accepts the engine and answers its announcement (40960); false on failure.
  bool attach();
  // The engine's handle from its announcement.
  int32_t engine_handle() const { return engine_handle_; }
  // Answers "are you there" (40962), after acknowledging (40963) when asked to.
  bool answer_wait(bool acknowledge = true);
  // The next send or post of the engine, still unanswered; nullopt when the link ends or the
  // safety timeout passes.
  std::optional<DebugFrame> next();
  void answer(const DebugFrame& frame, int32_t result);
  // Waits for a stop notification (copy-data kind 0) and answers it.
  std::optional<DebugStop> stop();
  // Waits for the notice that the program ends (40961).
  bool expect_exit();

  // A send of ours; its answer. Copy-data the engine sends meanwhile is kept for the caller.
  int32_t request(uint32_t message, int32_t w = 0, int32_t l = 0);
  int32_t add_breakpoint(std::string_view module, int32_t line);
  int32_t remove_breakpoint(std::string_view module, int32_t line);
  // 40974 / 40977: the value sent back, or nullopt when the engine answered -1.
  std::optional<DebugValue> variable(std::string_view name);
  std::optional<DebugValue> local(int32_t slot);
  // 40975: the text without its terminating zero, or nullopt when the engine answered -1.
  std::optional<std::string> text(uint32_t id);

 private:
  bool send_frame(uint32_t tag, uint32_t message, int32_t w, int32_t l,
                  const std::vector<uint8_t>& data = {});
  std::optional<DebugFrame> read_frame();
  // The copy-data of the given kind received during the last request.
  std::optional<std::vector<uint8_t>> copy_of_kind(int32_t kind) const;

  std::string path_;
  uint64_t number_;
  UniqueFd listener_;
  UniqueFd link_;
  std::vector<uint8_t> inbox_;
  std::deque<DebugFrame> pending_;  // the engine's sends and posts taken while we waited
  std::vector<DebugFrame> copies_;  // copy-data received during the last request
  int32_t engine_handle_ = 0;
};

}  // namespace vostel::test
