/*
 * Turns a text script of timed input into a list of events sorted by time. Each line reads
 * "<time-ms> <event> <args>", and '#' starts a comment. Key names become virtual key codes through
 * virtual_key_code, and numbers may be decimal or 0x hex. "key" and "click" each expand into a
 * down and an up kPressLength apart. The first bad line stops the parse and reports its number and
 * message through the optional InputScriptError.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace vostel {
namespace {

// For example, "100 key A" gives a key-down at 100 and a key-up at 130.
constexpr uint32_t kPressLength = 30;  // ms between the down and up of "key" and "click"

struct NamedKey {
  const char* name;
  int32_t code;
};

// Lookup compares against the upper-cased name, so entries must be upper case; aliases such as
// ENTER and RETURN share one code.
constexpr NamedKey kKeys[] = {
    {"BACK", 0x08},    {"TAB", 0x09},     {"RETURN", 0x0D},   {"ENTER", 0x0D},   {"SHIFT", 0x10},
    {"CONTROL", 0x11}, {"CTRL", 0x11},    {"MENU", 0x12},     {"ALT", 0x12},     {"PAUSE", 0x13},
    {"CAPITAL", 0x14}, {"ESCAPE", 0x1B},  {"ESC", 0x1B},      {"SPACE", 0x20},   {"PRIOR", 0x21},
    {"PAGEUP", 0x21},  {"NEXT", 0x22},    {"PAGEDOWN", 0x22}, {"END", 0x23},     {"HOME", 0x24},
    {"LEFT", 0x25},    {"UP", 0x26},      {"RIGHT", 0x27},    {"DOWN", 0x28},    {"INSERT", 0x2D},
    {"DELETE", 0x2E},  {"NUMPAD0", 0x60}, {"NUMPAD1", 0x61},  {"NUMPAD2", 0x62}, {"NUMPAD3", 0x63},
    {"NUMPAD4", 0x64}, {"NUMPAD5", 0x65}, {"NUMPAD6", 0x66},  {"NUMPAD7", 0x67}, {"NUMPAD8", 0x68},
    {"NUMPAD9", 0x69},
};

// The sign is removed first and applied to the parsed magnitude, so "-0x10" gives -16. A bare "0x"
// is not treated as hex and fails at the 'x'. The whole remaining text must be consumed, so "12ms"
// fails.
std::optional<int64_t> parse_number(std::string_view s) {
  int base = 10;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return negative ? -v : v;
}

std::optional<MouseButton> parse_button(std::string_view s) {
  if (s == "left") return MouseButton::kLeft;
  if (s == "right") return MouseButton::kRight;
  if (s == "middle") return MouseButton::kMiddle;
  if (s == "x1") return MouseButton::kX1;
  if (s == "x2") return MouseButton::kX2;
  return std::nullopt;
}

// ASCII only; every byte outside a-z is kept as it is.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

}  // namespace

// Numeric text is tried first and must lie in 0..0xFF, so "65" gives 65 and "300" fails without
// trying names.
std::optional<int32_t> virtual_key_code(std::string_view name) {
  if (auto n = parse_number(name)) {
    if (*n >= 0 && *n <= 0xFF) return static_cast<int32_t>(*n);
    return std::nullopt;
  }
  const std::string u = upper(name);
  if (u.size() == 1 && ((u[0] >= 'A' && u[0] <= 'Z') || (u[0] >= '0' && u[0] <= '9'))) {
    return u[0];
  }
  // F1 to F24 map to consecutive codes from 0x70, so "f5" gives 0x70 + 4. "F0" and "F25" fall
  // through to the table and then fail.
  if (u.size() >= 2 && u.size() <= 3 && u[0] == 'F') {
    if (auto n = parse_number(std::string_view(u).substr(1)); n && *n >= 1 && *n <= 24) {
      return static_cast<int32_t>(0x70 + *n - 1);
    }
  }
  for (const NamedKey& k : kKeys) {
    if (u == k.name) return k.code;
  }
  return std::nullopt;
}

std::optional<std::vector<TimedEvent>> parse_input_script(std::string_view text,
                                                          InputScriptError* error) {
  std::vector<TimedEvent> events;
  int line_no = 0;
  auto fail = [&](const std::string& message) -> std::optional<std::vector<TimedEvent>> {
    if (error) *error = {line_no, message};
    return std::nullopt;
  };
  size_t start = 0;
  // The <= also reads a last line that has no trailing newline. The break when end reaches
  // text.size() stops the loop after the final line, including the empty one after a trailing
  // newline.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_no;
    // Everything after the first '#' is dropped, including any '#' inside a drop path.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    // Words split on whitespace, so a path that contains spaces becomes several paths.
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    if (words.size() < 2) return fail("expected '<time-ms> <event> ...'");
    const auto at = parse_number(words[0]);
    // The upper limit leaves room for t + kPressLength within uint32_t.
    if (!at || *at < 0 || *at > 0x7FFFFFFF) return fail("bad time '" + words[0] + "'");
    const auto t = static_cast<uint32_t>(*at);
    const std::string& kind = words[1];
    // need(n) means exactly n arguments after the time and the kind; number(i) reads argument i,
    // which is words[i + 2].
    auto need = [&](size_t n) { return words.size() == n + 2; };
    auto number = [&](size_t i) { return parse_number(words[i + 2]); };
    Event e;
    if (kind == "key_down" || kind == "key_up" || kind == "key") {
      if (!need(1)) return fail(kind + " takes one key");
      std::string_view name = words[2];
      // The prefix is case-insensitive and must have a key after it. e.alt stays set on the
      // matching key-up that "key" adds.
      if (upper(name.substr(0, 4)) == "ALT+" && name.size() > 4) {
        e.alt = true;
        name.remove_prefix(4);
      }
      const auto key = virtual_key_code(name);
      if (!key) return fail("unknown key '" + words[2] + "'");
      e.key = *key;
      e.type = kind == "key_up" ? EventType::kKeyUp : EventType::kKeyDown;
      events.push_back({t, e});
      if (kind == "key") {
        e.type = EventType::kKeyUp;
        events.push_back({t + kPressLength, e});
      }
    } else if (kind == "mouse_move") {
      const auto x = need(2) ? number(0) : std::nullopt;
      const auto y = need(2) ? number(1) : std::nullopt;
      if (!x || !y) return fail("mouse_move takes X Y");
      e.type = EventType::kMouseMove;
      e.x = static_cast<int32_t>(*x);
      e.y = static_cast<int32_t>(*y);
      events.push_back({t, e});
    } else if (kind == "mouse_down" || kind == "mouse_up" || kind == "click") {
      if (!need(3)) return fail(kind + " takes BUTTON X Y");
      const auto button = parse_button(words[2]);
      // Argument 0 is the button, so X and Y are arguments 1 and 2.
      const auto x = number(1);
      const auto y = number(2);
      if (!button || !x || !y) return fail(kind + " takes BUTTON X Y");
      e.button = *button;
      e.x = static_cast<int32_t>(*x);
      e.y = static_cast<int32_t>(*y);
      e.type = kind == "mouse_up" ? EventType::kMouseUp : EventType::kMouseDown;
      events.push_back({t, e});
      if (kind == "click") {
        e.type = EventType::kMouseUp;
        events.push_back({t + kPressLength, e});
      }
    } else if (kind == "wheel") {
      const auto d = need(1) ? number(0) : std::nullopt;
      if (!d) return fail("wheel takes DELTA");
      e.type = EventType::kWheel;
      e.wheel = static_cast<int32_t>(*d);
      events.push_back({t, e});
    } else if (kind == "close" || kind == "quit") {
      if (!need(0)) return fail(kind + " takes nothing");
      e.type = kind == "close" ? EventType::kClose : EventType::kQuit;
      events.push_back({t, e});
    } else if (kind == "focus") {
      const auto f = need(1) ? number(0) : std::nullopt;
      if (!f || (*f != 0 && *f != 1)) return fail("focus takes 0 or 1");
      e.type = EventType::kFocus;
      e.focused = *f == 1;
      events.push_back({t, e});
    } else if (kind == "menu") {
      const auto c = need(1) ? number(0) : std::nullopt;
      if (!c) return fail("menu takes COMMAND");
      e.type = EventType::kMenuCommand;
      e.command = static_cast<int32_t>(*c);
      events.push_back({t, e});
    } else if (kind == "tool") {
      const auto m = need(1) ? number(0) : std::nullopt;
      if (!m) return fail("tool takes MESSAGE");
      e.type = EventType::kToolMessage;
      e.command = static_cast<int32_t>(*m);
      events.push_back({t, e});
    } else if (kind == "drop") {
      if (words.size() < 3) return fail("drop takes at least one path");
      e.type = EventType::kDropFiles;
      e.files.assign(words.begin() + 2, words.end());
      events.push_back({t, e});
    } else {
      return fail("unknown event '" + kind + "'");
    }
    if (end == text.size()) break;
  }
  // Added key-ups and mouse-ups can land after events from later lines, and the stable sort keeps
  // file order among equal times. For example, "100 key A" and "110 click left 0 0" yield events
  // at 100, 110, 130 and 140.
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.at_ms < b.at_ms; });
  return events;
}

}  // namespace vostel
