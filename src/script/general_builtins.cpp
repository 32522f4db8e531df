#include "script/general_builtins.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/encoding.h"
#include "common/name_hash.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "persist/settings.h"
#include "resource/environment.h"
#include "resource/sources.h"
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
// there, and cut to the working size without splitting a character. A number is never taken for
// a text.
std::string text_arg(Engine& engine, int32_t i) {
  std::string_view s = as_text(builtin_arg(engine, i));
  s = s.substr(0, s.find('\0'));
  return sjis_truncate(s, kWorkingTextMax);
}

bool reply_float(Engine& engine, double v) {
  // Out-of-range values become infinities instead of an undefined conversion.
  float f;
  if (v > FLT_MAX) {
    f = std::numeric_limits<float>::infinity();
  } else if (v < -FLT_MAX) {
    f = -std::numeric_limits<float>::infinity();
  } else {
    f = static_cast<float>(v);
  }
  push_float(engine, f);
  return true;
}

bool reply_text(Engine& engine, std::string_view text) {
  push_string(engine, text);
  return true;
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

// ---- Arithmetic and random numbers ----

bool b_rand(Engine& engine, const BuiltinCall&) {
  const int32_t n = builtin_int(engine, 1);
  if (n == 0) {
    script_error(engine, sjis("乱数の種に０が指定されました。"));
    return return_int(engine, 0);
  }
  // Truncating division: a negative n gives the same remainders as its absolute value.
  return return_int(engine, random_next(engine) % n);
}

bool b_rand_float(Engine& engine, const BuiltinCall&) {
  int32_t draw = random_next(engine);
  while (draw == 32767) draw = random_next(engine);
  return reply_float(engine, draw / 32767.0);
}

bool b_max(Engine& engine, const BuiltinCall&) {
  const int32_t a = builtin_int(engine, 1);
  const int32_t b = builtin_int(engine, 2);
  return return_int(engine, a > b ? a : b);
}

bool b_min(Engine& engine, const BuiltinCall&) {
  const int32_t a = builtin_int(engine, 1);
  const int32_t b = builtin_int(engine, 2);
  return return_int(engine, a < b ? a : b);
}

bool b_abs(Engine& engine, const BuiltinCall&) {
  const int32_t a = builtin_int(engine, 1);
  // The most negative integer stays as it is, as on the machines games ran on.
  return return_int(engine, a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a);
}

// The sign turns angles the other way: the screen's y axis points down.
double radians_arg(Engine& engine) {
  return -static_cast<double>(builtin_float(engine, 1)) * kRadiansPerDegree;
}

bool b_deg_sin(Engine& e, const BuiltinCall&) { return reply_float(e, std::sin(radians_arg(e))); }
bool b_deg_cos(Engine& e, const BuiltinCall&) { return reply_float(e, std::cos(radians_arg(e))); }
bool b_deg_tan(Engine& e, const BuiltinCall&) { return reply_float(e, std::tan(radians_arg(e))); }

// ---- Strings ----

bool b_str_len(Engine& engine, const BuiltinCall&) {
  return return_int(engine, static_cast<int32_t>(sjis_char_count(text_arg(engine, 1))));
}

// Start and count are unsigned, so a negative one is very large.
bool b_str_mid(Engine& engine, const BuiltinCall&) {
  const std::string s = text_arg(engine, 1);
  const auto start = static_cast<uint32_t>(builtin_int(engine, 2));
  const auto count = static_cast<uint32_t>(builtin_int(engine, 3));
  if (start >= sjis_char_count(s)) return reply_text(engine, "");
  const size_t from = skip_chars(s, 0, start);
  return reply_text(engine, std::string_view(s).substr(from, skip_chars(s, from, count) - from));
}

bool b_str_left(Engine& engine, const BuiltinCall&) {
  const std::string s = text_arg(engine, 1);
  const auto n = static_cast<uint32_t>(builtin_int(engine, 2));
  return reply_text(engine, std::string_view(s).substr(0, skip_chars(s, 0, n)));
}

bool b_str_right(Engine& engine, const BuiltinCall&) {
  const std::string s = text_arg(engine, 1);
  const auto n = static_cast<uint32_t>(builtin_int(engine, 2));
  const size_t length = sjis_char_count(s);
  if (n >= length) return reply_text(engine, s);
  return reply_text(engine, std::string_view(s).substr(skip_chars(s, 0, length - n)));
}

// The second text compared with the first: positive when it sorts after it.
bool b_str_compare(Engine& engine, const BuiltinCall&) {
  return return_int(engine, compare_chars(text_arg(engine, 2), text_arg(engine, 1), false));
}

bool b_str_compare_nocase(Engine& engine, const BuiltinCall&) {
  return return_int(engine, compare_chars(text_arg(engine, 2), text_arg(engine, 1), true));
}

// Matches start on character boundaries only, so a trail byte never begins one.
bool b_str_find(Engine& engine, const BuiltinCall&) {
  const std::string s = text_arg(engine, 1);
  const std::string part = text_arg(engine, 2);
  int32_t index = 0;
  for (size_t i = 0; i + part.size() <= s.size(); i += sjis_char_len(s, i), ++index) {
    if (s.compare(i, part.size(), part) == 0) return return_int(engine, index);
  }
  return return_int(engine, -1);
}

bool b_str_from_int(Engine& engine, const BuiltinCall&) {
  return reply_text(engine, std::to_string(builtin_int(engine, 1)));
}

bool b_str_to_int(Engine& engine, const BuiltinCall&) {
  return return_int(engine, decimal_int(text_arg(engine, 1)));
}

bool b_str_lower(Engine& engine, const BuiltinCall&) {
  return reply_text(engine, sjis_to_lower(text_arg(engine, 1)));
}

bool b_str_upper(Engine& engine, const BuiltinCall&) {
  return reply_text(engine, sjis_to_upper(text_arg(engine, 1)));
}

bool b_str_hash(Engine& engine, const BuiltinCall&) {
  return return_int(engine, static_cast<int32_t>(name_hash(sjis_to_lower(text_arg(engine, 1)))));
}

// ---- Comma-separated fields ----

// A comma is never the trail byte of a double-byte character, so counting bytes is enough.
bool b_csv_count(Engine& engine, const BuiltinCall&) {
  const std::string s = text_arg(engine, 1);
  int32_t count = 1;
  for (const char c : s) count += c == ',' ? 1 : 0;
  return return_int(engine, count);
}

bool b_csv_get(Engine& engine, const BuiltinCall&) {
  const std::string s = text_arg(engine, 1);
  const int32_t n = builtin_int(engine, 2);
  if (n < 0) return reply_text(engine, "");
  size_t from = 0;
  for (int32_t k = 0; k < n; ++k) {
    const size_t comma = s.find(',', from);
    if (comma == std::string::npos) return reply_text(engine, "");
    from = comma + 1;
  }
  const size_t end = s.find(',', from);
  const std::string_view field =
      std::string_view(s).substr(from, end == std::string::npos ? std::string::npos : end - from);
  return reply_text(engine, unquote(trim(field)));
}

// ---- Text files ----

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

bool b_text_open(Engine& engine, const BuiltinCall&) {
  return return_int(engine, text_file_open(engine, text_arg(engine, 1)));
}

// A handle that is not open closes nothing.
bool b_text_close(Engine& engine, const BuiltinCall&) {
  text_file_close(engine, builtin_int(engine, 1));
  return return_int(engine, 0);
}

// A handle that is not open reads as a file at its end.
bool b_text_read_int(Engine& engine, const BuiltinCall&) {
  return return_int(engine,
                    decimal_int(next_field(text_file_find(engine, builtin_int(engine, 1)))));
}

bool b_text_read_string(Engine& engine, const BuiltinCall&) {
  const std::string field = next_field(text_file_find(engine, builtin_int(engine, 1)));
  return reply_text(engine, unquote(field));
}

bool b_text_read_line(Engine& engine, const BuiltinCall&) {
  TextFile* file = text_file_find(engine, builtin_int(engine, 1));
  if (!file) return reply_text(engine, "");
  std::string line;
  if (!file->pending.empty()) {
    line.swap(file->pending);
  } else if (!read_line(*file, line)) {
    return reply_text(engine, "");
  }
  clean(line);
  while (line.empty() && read_line(*file, line)) clean(line);
  return reply_text(engine, line);
}

// ---- Environment and switches ----

bool b_client_width(Engine& engine, const BuiltinCall&) {
  return return_int(engine, env_int(engine, EnvKey::kClientWidth));
}

bool b_client_height(Engine& engine, const BuiltinCall&) {
  return return_int(engine, env_int(engine, EnvKey::kClientHeight));
}

// Released games never report missing voices or pictures to their players.
bool b_report_no_voice(Engine& engine, const BuiltinCall&) {
  return return_int(engine, release_mode(engine) ? 0 : engine.settings->report_no_voice);
}

bool b_report_no_pic(Engine& engine, const BuiltinCall&) {
  return return_int(engine, release_mode(engine) ? 0 : engine.settings->report_no_pic);
}

bool b_nop(Engine& engine, const BuiltinCall&) { return return_int(engine, 0); }

constexpr BuiltinDef kRows[] = {
    {"rand", BuiltinKind::kOrdinary, b_rand},
    {"rand_float", BuiltinKind::kOrdinary, b_rand_float},
    {"max", BuiltinKind::kOrdinary, b_max},
    {"min", BuiltinKind::kOrdinary, b_min},
    {"abs", BuiltinKind::kOrdinary, b_abs},
    {"deg_sin", BuiltinKind::kOrdinary, b_deg_sin},
    {"deg_cos", BuiltinKind::kOrdinary, b_deg_cos},
    {"deg_tan", BuiltinKind::kOrdinary, b_deg_tan},
    {"str_len", BuiltinKind::kOrdinary, b_str_len},
    {"str_mid", BuiltinKind::kOrdinary, b_str_mid},
    {"str_left", BuiltinKind::kOrdinary, b_str_left},
    {"str_right", BuiltinKind::kOrdinary, b_str_right},
    {"str_compare", BuiltinKind::kOrdinary, b_str_compare},
    {"str_compare_nocase", BuiltinKind::kOrdinary, b_str_compare_nocase},
    {"str_find", BuiltinKind::kOrdinary, b_str_find},
    {"str_from_int", BuiltinKind::kOrdinary, b_str_from_int},
    {"str_to_int", BuiltinKind::kOrdinary, b_str_to_int},
    {"str_lower", BuiltinKind::kOrdinary, b_str_lower},
    {"str_upper", BuiltinKind::kOrdinary, b_str_upper},
    {"str_hash", BuiltinKind::kOrdinary, b_str_hash},
    {"csv_count", BuiltinKind::kOrdinary, b_csv_count},
    {"csv_get", BuiltinKind::kOrdinary, b_csv_get},
    {"text_open", BuiltinKind::kOrdinary, b_text_open},
    {"text_close", BuiltinKind::kOrdinary, b_text_close},
    {"text_read_int", BuiltinKind::kOrdinary, b_text_read_int},
    {"text_read_string", BuiltinKind::kOrdinary, b_text_read_string},
    {"text_read_line", BuiltinKind::kOrdinary, b_text_read_line},
    {"client_width", BuiltinKind::kOrdinary, b_client_width},
    {"client_height", BuiltinKind::kOrdinary, b_client_height},
    {"report_no_voice", BuiltinKind::kOrdinary, b_report_no_voice},
    {"report_no_pic", BuiltinKind::kOrdinary, b_report_no_pic},
    {"nop", BuiltinKind::kOrdinary, b_nop},
};

}  // namespace

std::span<const BuiltinDef> general_builtins() { return kRows; }

}  // namespace vostel
