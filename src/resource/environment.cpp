/*
 * Holds the table of known environment keys with their defaults and length limits, loads the
 * environment's key-value text into the engine's store, and answers lookups by name. Both loaders
 * replace the whole store and empty the per-key caches. Values read through env_int and env_string
 * before a reload are therefore read again from the new text. Those two getters fill their cache
 * slot on first use, from the store or from the table's default.
 */
#include "resource/environment.h"

#include "common/encoding.h"
#include "common/strformat.h"
#include "resource/sources.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// One row per EnvKey, in the enum's order, because env_key_info indexes this array by the key's
// number. Each row holds the name, whether the value is a string, the integer default, the string
// default and the longest string kept.
constexpr EnvKeyInfo kKeys[] = {
    {"REG_GLOBAL", true, 0, "VOSTEL_SYSTEM", 127},
    {"REG_LOCAL", true, 0, "VOSTEL_RUNTIME", 127},
    {"TITLEBAR", true, 0, "ＶＯＳＴＥＬ　スクリプトエンジン", 127},
    {"CLIENT_WIDTH", false, 640, nullptr, 0},
    {"CLIENT_HEIGHT", false, 480, nullptr, 0},
    {"SPACEINDENT", false, 1, nullptr, 0},
    {"INDENTOFFSET", false, 1, nullptr, 0},
    {"NAMEPOPUP", false, 1, nullptr, 0},
    {"KINSOKU_TYPE", false, 0, nullptr, 0},
    {"GYOUTOUKINSOKU", true, 0,
     "ー、。，．」』）？！ぁぃぅぇぉっゃゅょゎァィゥェォャュョヮヵヶ゛゜ゝゞヽヾ〟・…：；‐】〕］｝"
     "〉》",
     255},
    {"GYOUMATUKINSOKU", true, 0, "「『（【‘“〔［｛〈《", 255},
    {"ERASEONSPACE", false, 0, nullptr, 0},
    {"TOVAMENU", false, 0, nullptr, 0},
    {"NOCONFIG", false, 0, nullptr, 0},
    {"NOSAVEAS", false, 0, nullptr, 0},
    {"LOADSAVEDISABLE", false, 0, nullptr, 0},
    {"HELP_FILE", true, 0, "none", 127},
    {"EFFECTSPEED", false, 1000, nullptr, 0},
    {"MOJISPEED", false, 1000, nullptr, 0},
    {"AUTOSPEED", false, 1000, nullptr, 0},
    {"MUSICVOL", false, 650, nullptr, 0},
    {"VOICEVOL", false, 1000, nullptr, 0},
    {"SOUNDVOL", false, 650, nullptr, 0},
    {"ISTALKMALE", false, 1, nullptr, 0},
    {"ISTALKFEMALE", false, 1, nullptr, 0},
    {"ISPLAYMUSIC", false, 1, nullptr, 0},
    {"ISPLAYSOUND", false, 1, nullptr, 0},
    {"GENDERFREE", false, 0, nullptr, 0},
    {"VOICESKIPDEF", false, 0, nullptr, 0},
    {"NOUPDATEONWAIT0", false, 0, nullptr, 0},
    {"AGGSKIP", false, 0, nullptr, 0},
    {"MAX_FPS", false, 1000, nullptr, 0},
    {"CAPTURE_NAME", true, 0, "Capture_", 259},
    {"APPNAME", true, 0, "ＶＯＳＴＥＬ　スクリプトエンジン", 127},
    {"VERSION", true, 0, "Build Mon Mar 13 23:00:20 2006", 127},
    {"COPYRIGHT", true, 0, "(C) vostel developers", 127},
    {"URL", true, 0, "", 511},
};
// Keeps the table and the enum the same length, so a key added to only one of them fails to
// compile.
static_assert(std::size(kKeys) == static_cast<size_t>(EnvKey::kCount));

}  // namespace

// Any key below kCount has a row; kCount itself would index past the table.
const EnvKeyInfo& env_key_info(EnvKey key) { return kKeys[static_cast<size_t>(key)]; }

int env_load(Engine& engine, std::string_view file_name) {
  // Ffopen returns only a stream it has opened, so `stream` needs no null check here. Each line is
  // read up to kKeyValueLineMax bytes.
  auto stream = Ffopen(engine, file_name, "rt");
  Environment& env = *engine.env;
  env.store =
      read_key_values([&](std::string& line) { return stream->gets(line, kKeyValueLineMax); });
  env.loaded = true;
  // The caches are emptied after the store is replaced, so env_int and env_string read the new
  // file and do not return the values kept from the old one.
  env.ints.fill(std::nullopt);
  env.strings.fill(std::nullopt);
  return 0;
}

void env_load_text(Engine& engine, std::string_view text) {
  size_t at = 0;
  Environment& env = *engine.env;
  // Cuts the text into lines that keep their '\n', each at most kKeyValueLineMax bytes; a longer
  // line goes on in the next piece. Example: "A=1\nB=2" gives "A=1\n" and then "B=2", and the call
  // after that returns false.
  env.store = read_key_values([&](std::string& line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    end = std::min(end, at + kKeyValueLineMax);
    line.assign(text.substr(at, end - at));
    at = end;
    return true;
  });
  env.loaded = true;
  env.ints.fill(std::nullopt);
  env.strings.fill(std::nullopt);
}

const std::string* env_find(const Engine& engine, std::string_view key) {
  return engine.env->store.find(key);
}

int32_t env_get_int(const Engine& engine, std::string_view key, int32_t fallback) {
  const std::string* v = env_find(engine, key);
  // A key that is present is converted by decimal_value even when its text is not a number. Only a
  // missing key gives the fallback.
  return v ? decimal_value(*v) : fallback;
}

std::string env_get_string(const Engine& engine, std::string_view key, size_t size,
                           std::string_view fallback) {
  const std::string* v = env_find(engine, key);
  // `size` counts a terminator like a C buffer, so at most size - 1 bytes are kept. A size of 0
  // keeps nothing.
  return sjis_truncate(v ? std::string_view(*v) : fallback, size > 0 ? size - 1 : 0);
}

int32_t env_int(Engine& engine, EnvKey key) {
  auto& cached = engine.env->ints[static_cast<size_t>(key)];
  // Only the first call for a key reads the store. Later calls return the kept value until a
  // reload empties the cache.
  if (!cached) {
    const EnvKeyInfo& info = env_key_info(key);
    cached = env_get_int(engine, info.name, info.int_default);
  }
  return *cached;
}

const std::string& env_string(Engine& engine, EnvKey key) {
  auto& cached = engine.env->strings[static_cast<size_t>(key)];
  if (!cached) {
    const EnvKeyInfo& info = env_key_info(key);
    // max_length + 1 matches env_get_string's size - 1 rule, so at most max_length bytes are kept.
    // The UTF-8 default from the table goes through sjis() first.
    cached = env_get_string(engine, info.name, info.max_length + 1, sjis(info.string_default));
  }
  return *cached;
}

}  // namespace vostel
