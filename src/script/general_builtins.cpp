#include "script/general_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/encoding.h"
#include "common/name_hash.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/builtin_rows.h"
#include "script/general.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Texts were handled in buffers of 512 bytes; scripts written for them never see more.
constexpr size_t kWorkingTextMax = 511;

// Not pi / 180: the constant games were made with, kept so that positions come out the same.
constexpr double kRadiansPerDegree = 0.017453292519444445;

// The working copy of a text argument: up to its first zero byte, as the C strings of old ended
// there, and cut to the working size without splitting a character. A number arrives as "", never
// taken for a text.
std::string working_copy(std::string_view text) {
  return sjis_truncate(text.substr(0, text.find('\0')), kWorkingTextMax);
}

// Byte offset after `n` more characters from `from`, or the end of the text.
size_t skip_chars(std::string_view s, size_t from, uint64_t n) {
  size_t i = from;
  for (; n > 0 && i < s.size(); --n) i += sjis_char_len(s, i);
  return i;
}

// The value of the character at `i` (a double-byte one as lead * 256 + trail, single-byte
// letters lowered when folding), 0 at the end; `i` moves past it.
uint32_t next_char_value(std::string_view s, size_t& i, bool fold) {
  if (i >= s.size()) return 0;
  const size_t n = sjis_char_len(s, i);
  const auto lead = static_cast<uint8_t>(s[i]);
  uint32_t value = lead;
  if (n == 2) {
    value = static_cast<uint32_t>(lead) << 8 | static_cast<uint8_t>(s[i + 1]);
  } else if (fold && lead >= 'A' && lead <= 'Z') {
    value = lead + ('a' - 'A');
  }
  i += n;
  return value;
}

int compare_chars(std::string_view a, std::string_view b, bool fold) {
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    const uint32_t ca = next_char_value(a, i, fold);
    const uint32_t cb = next_char_value(b, j, fold);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

bool is_blank(char c) { return static_cast<uint8_t>(c) <= 32; }

// Drops leading and trailing bytes 0 to 32 (no trail byte of a double-byte character is one).
std::string_view trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string_view unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Leading blanks, an optional sign, then digits up to the first other character. What does not
// fit wraps around as the 32-bit arithmetic of old did.
int32_t decimal_int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// The next line as fgets with a 512-byte buffer reads it; a longer line comes in pieces. Bytes
// after a zero are lost, as they were to the C strings the data was written for.
bool read_line(TextFile& file, std::string& line) {
  if (!file.stream || !file.stream->gets(line, kWorkingTextMax)) return false;
  line.resize(std::min(line.size(), line.find('\0')));
  return true;
}

// Comments start at ";" or "//"; neither byte is ever the trail of a double-byte character.
void clean(std::string& line) {
  line.resize(std::min(line.size(), line.find(';')));
  line.resize(std::min(line.size(), line.find("//")));
  const std::string_view kept = trim(line);
  line = std::string(kept);
}

// The next non-empty field, "" at the end of the file.
std::string next_field(TextFile* file) {
  if (!file) return std::string();
  for (;;) {
    if (file->pending.empty()) {
      if (!read_line(*file, file->pending)) return std::string();
      clean(file->pending);
      continue;
    }
    std::string field;
    const size_t comma = file->pending.find(',');
    if (comma == std::string::npos) {
      field.swap(file->pending);
    } else {
      field = file->pending.substr(0, comma);
      file->pending.erase(0, comma + 1);
    }
    clean(field);
    if (!field.empty()) return field;
  }
}

// The sign turns angles the other way: the screen's y axis points down.
double radians(float degrees) { return -static_cast<double>(degrees) * kRadiansPerDegree; }

}  // namespace

namespace builtin {

// ---- Arithmetic and random numbers ----

int32_t rand(Engine& engine, int32_t n) {
  if (n == 0) {
    script_error(engine, sjis("乱数の種に０が指定されました。"));
    return 0;
  }
  // Truncating division: a negative n gives the same remainders as its absolute value.
  return random_next(engine) % n;
}

double rand_float(Engine& engine) {
  int32_t draw = random_next(engine);
  while (draw == 32767) draw = random_next(engine);
  return draw / 32767.0;
}

int32_t max(Engine&, int32_t a, int32_t b) { return a > b ? a : b; }
int32_t min(Engine&, int32_t a, int32_t b) { return a < b ? a : b; }

int32_t abs(Engine&, int32_t a) {
  // The most negative integer stays as it is, as on the machines games ran on.
  return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}

double deg_sin(Engine&, float degrees) { return std::sin(radians(degrees)); }
double deg_cos(Engine&, float degrees) { return std::cos(radians(degrees)); }
double deg_tan(Engine&, float degrees) { return std::tan(radians(degrees)); }

// ---- Strings ----

int32_t str_len(Engine&, std::string_view text) {
  return static_cast<int32_t>(sjis_char_count(working_copy(text)));
}

// Start and count are unsigned, so a negative one is very large.
std::string str_mid(Engine&, std::string_view text, int32_t start_arg, int32_t count_arg) {
  const std::string s = working_copy(text);
  const auto start = static_cast<uint32_t>(start_arg);
  const auto count = static_cast<uint32_t>(count_arg);
  if (start >= sjis_char_count(s)) return std::string();
  const size_t from = skip_chars(s, 0, start);
  return s.substr(from, skip_chars(s, from, count) - from);
}

std::string str_left(Engine&, std::string_view text, int32_t count) {
  const std::string s = working_copy(text);
  return s.substr(0, skip_chars(s, 0, static_cast<uint32_t>(count)));
}

std::string str_right(Engine&, std::string_view text, int32_t count) {
  const std::string s = working_copy(text);
  const auto n = static_cast<uint32_t>(count);
  const size_t length = sjis_char_count(s);
  if (n >= length) return s;
  return s.substr(skip_chars(s, 0, length - n));
}

// The second text compared with the first: positive when it sorts after it.
int32_t str_compare(Engine&, std::string_view a, std::string_view b) {
  return compare_chars(working_copy(b), working_copy(a), false);
}

int32_t str_compare_nocase(Engine&, std::string_view a, std::string_view b) {
  return compare_chars(working_copy(b), working_copy(a), true);
}

// Matches start on character boundaries only, so a trail byte never begins one.
int32_t str_find(Engine&, std::string_view text, std::string_view part_arg) {
  const std::string s = working_copy(text);
  const std::string part = working_copy(part_arg);
  int32_t index = 0;
  for (size_t i = 0; i + part.size() <= s.size(); i += sjis_char_len(s, i), ++index) {
    if (s.compare(i, part.size(), part) == 0) return index;
  }
  return -1;
}

std::string str_from_int(Engine&, int32_t n) { return std::to_string(n); }

int32_t str_to_int(Engine&, std::string_view text) { return decimal_int(working_copy(text)); }

std::string str_lower(Engine&, std::string_view text) { return sjis_to_lower(working_copy(text)); }

std::string str_upper(Engine&, std::string_view text) { return sjis_to_upper(working_copy(text)); }

int32_t str_hash(Engine&, std::string_view text) {
  return static_cast<int32_t>(name_hash(sjis_to_lower(working_copy(text))));
}

// ---- Comma-separated fields ----

// A comma is never the trail byte of a double-byte character, so counting bytes is enough.
int32_t csv_count(Engine&, std::string_view text) {
  const std::string s = working_copy(text);
  int32_t count = 1;
  for (const char c : s) count += c == ',' ? 1 : 0;
  return count;
}

std::string csv_get(Engine&, std::string_view text, int32_t n) {
  const std::string s = working_copy(text);
  if (n < 0) return std::string();
  size_t from = 0;
  for (int32_t k = 0; k < n; ++k) {
    const size_t comma = s.find(',', from);
    if (comma == std::string::npos) return std::string();
    from = comma + 1;
  }
  const size_t end = s.find(',', from);
  const std::string_view field =
      std::string_view(s).substr(from, end == std::string::npos ? std::string::npos : end - from);
  return std::string(unquote(trim(field)));
}

// ---- Text files ----

int32_t text_open(Engine& engine, std::string_view path) {
  return text_file_open(engine, working_copy(path));
}

// A handle that is not open closes nothing.
void text_close(Engine& engine, int32_t handle) { text_file_close(engine, handle); }

// A handle that is not open reads as a file at its end.
int32_t text_read_int(Engine& engine, int32_t handle) {
  return decimal_int(next_field(text_file_find(engine, handle)));
}

std::string text_read_string(Engine& engine, int32_t handle) {
  return std::string(unquote(next_field(text_file_find(engine, handle))));
}

std::string text_read_line(Engine& engine, int32_t handle) {
  TextFile* file = text_file_find(engine, handle);
  if (!file) return std::string();
  std::string line;
  if (!file->pending.empty()) {
    line.swap(file->pending);
  } else if (!read_line(*file, line)) {
    return std::string();
  }
  clean(line);
  while (line.empty() && read_line(*file, line)) clean(line);
  return line;
}

// ---- Environment ----

int32_t client_width(Engine& engine) { return env_int(engine, EnvKey::kClientWidth); }
int32_t client_height(Engine& engine) { return env_int(engine, EnvKey::kClientHeight); }

void nop(Engine&) {}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // arithmetic and random numbers
    BUILTIN(rand),
    BUILTIN(rand_float),
    BUILTIN(max),
    BUILTIN(min),
    BUILTIN(abs),
    BUILTIN(deg_sin),
    BUILTIN(deg_cos),
    BUILTIN(deg_tan),
    // strings
    BUILTIN(str_len),
    BUILTIN(str_mid),
    BUILTIN(str_left),
    BUILTIN(str_right),
    BUILTIN(str_compare),
    BUILTIN(str_compare_nocase),
    BUILTIN(str_find),
    BUILTIN(str_from_int),
    BUILTIN(str_to_int),
    BUILTIN(str_lower),
    BUILTIN(str_upper),
    BUILTIN(str_hash),
    // comma-separated fields
    BUILTIN(csv_count),
    BUILTIN(csv_get),
    // text files
    BUILTIN(text_open),
    BUILTIN(text_close),
    BUILTIN(text_read_int),
    BUILTIN(text_read_string),
    BUILTIN(text_read_line),
    // the client size, and one that does nothing
    BUILTIN(client_width),
    BUILTIN(client_height),
    BUILTIN(nop),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> general_builtins() { return kRows; }

}  // namespace vostel
