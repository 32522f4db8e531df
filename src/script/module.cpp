/*
 * Loads compiled script modules and resolves code addresses and function hashes into them. A
 * module file is read whole through the data sources, checked field by field against its size in
 * module_parse, unscrambled when its magic asks for it, and stored in the engine's module list.
 * Reloading a changed file puts the old body on a retired list, because frames and cached call
 * targets may still point into it. module_free_retired drops those bodies once no permanent event
 * handler uses them, clearing the call targets that lead into them. Address lookups search live
 * bodies and then retired ones; hash lookups search the caller's module first.
 */
#include "script/module.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/encoding.h"
#include "common/sjis.h"
#include "resource/sources.h"
#include "script/events.h"
#include "script/interp.h"
#include "script/memory.h"
#include "script/readmarks.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// 16 bytes of magic followed by three 4-byte fields; the function table and the body size word
// come after them.
constexpr size_t kHeaderSize = 28;  // magic, entry offset, line count, function count

bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// Reads the whole module file through the data sources.
bool read_module_file(Engine& engine, std::string_view name, std::vector<uint8_t>& out,
                      std::string* why) {
  auto stream = source_open(engine, name, "rb");
  if (!stream) return fail(why, "the file cannot be opened");
  if (!stream->read_rest(out, kAllocationLimit)) return fail(why, "the file cannot be read");
  return true;
}

// The empty reference stands for no code: either there is no body or the offset lies past its end.
CodeRef code_at(Body* body, uint32_t offset) {
  if (!body || offset >= body->size) return {};
  return {body->begin() + offset, body};
}

}  // namespace

std::string module_normalise_name(std::string_view text) {
  // Example: a part "c:start.txt" loses the drive to become "start.txt", loses its last extension
  // to become "start", and ends as "START.MJO". "a.b.c" becomes "A.B.MJO".
  std::string_view base = sjis_file_part(text);
  // A drive ("C:") without a folder separator.
  if (const size_t colon = sjis_find_last(base, ':'); colon != std::string_view::npos) {
    base = base.substr(colon + 1);
  }
  const size_t dot = sjis_find_last(base, '.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return sjis_to_upper(std::string(base) + ".mjo");
}

bool module_parse(std::span<const uint8_t> file, ScriptModule& out, std::string* why) {
  // The 32 bytes are the header plus the body size word.
  if (file.size() < kHeaderSize + 4) return fail(why, "the header is short");
  bool scrambled = false;
  if (std::memcmp(file.data(), kModuleMagicPlain, 16) == 0) {
    scrambled = false;
  } else if (std::memcmp(file.data(), kModuleMagicScrambled, 16) == 0) {
    scrambled = true;
  } else {
    return fail(why, "wrong magic");
  }
  ByteReader in(file);
  in.skip(16);
  int32_t entry = 0;
  uint32_t lines = 0;
  uint32_t count = 0;
  in.i32(entry);
  in.u32(lines);
  in.u32(count);
  // Everything is checked against the file's size before anything is allocated.
  const uint64_t table_end = kHeaderSize + 8ull * count;
  if (table_end + 4 > file.size()) return fail(why, "the function table runs past the end");
  std::vector<ModuleFunction> functions(count);
  for (ModuleFunction& f : functions) {
    in.u32(f.hash);
    in.u32(f.offset);
  }
  uint32_t size = 0;
  in.u32(size);
  if (table_end + 4 + size > file.size()) return fail(why, "the body runs past the end");
  for (const ModuleFunction& f : functions) {
    if (f.offset >= size) return fail(why, "a function starts outside the body");
  }
  // -1 means there is no entry point; any other value must lie inside the body.
  if (entry != -1 && (entry < 0 || static_cast<uint32_t>(entry) >= size)) {
    return fail(why, "the entry point lies outside the body");
  }
  auto body = std::make_unique<Body>();
  body->size = size;
  // At least one byte, so an empty body still has a buffer.
  body->bytes = std::make_unique<uint8_t[]>(size ? size : 1);
  if (size) std::memcpy(body->bytes.get(), file.data() + table_end + 4, size);
  if (scrambled) module_scramble(body->bytes.get(), size);
  out.entry_offset = entry;
  out.line_count = lines;
  out.functions = std::move(functions);
  out.body = std::move(body);
  // The back pointer names `out`, so a caller that moves the body elsewhere has to reset it.
  out.body->module = &out;
  return true;
}

ScriptModule* module_find(Engine& engine, std::string_view normalised_name) {
  for (auto& m : engine.modules.modules) {
    if (sjis_equal_nocase(m->name, normalised_name)) return m.get();
  }
  return nullptr;
}

ScriptModule* module_try_load(Engine& engine, std::string_view name, std::string* why) {
  const std::string normalised = module_normalise_name(name);
  if (normalised.size() > kModuleNameMax) {
    fail(why, "the name is too long");
    return nullptr;
  }
  ScriptModule* existing = module_find(engine, normalised);
  const uint32_t time = source_file_time(engine, normalised);
  // A module that is already loaded and whose file time is unchanged is returned without reading
  // the file.
  if (existing && existing->file_time == time) return existing;

  if (!source_exists(engine, normalised)) {
    // Modules compiled while the game runs appear in the scenario folders.
    sources_register_scenario(engine);
    if (!source_exists(engine, normalised)) {
      fail(why, "the file is not found");
      return nullptr;
    }
  }
  std::vector<uint8_t> file;
  if (!read_module_file(engine, normalised, file, why)) return nullptr;
  ScriptModule loaded;
  // Parsed into a temporary, so a failure leaves an already loaded module untouched.
  if (!module_parse(file, loaded, why)) return nullptr;

  ScriptModule* module = existing;
  if (!module) {
    auto fresh = std::make_unique<ScriptModule>();
    module = fresh.get();
    // New modules go to the front, so module_lookup_function tries the most recently loaded module
    // before older ones.
    engine.modules.modules.insert(engine.modules.modules.begin(), std::move(fresh));
  } else if (module->body) {
    // Frames and cached calls may still run in the old body.
    engine.modules.retired.push_back(std::move(module->body));
  }
  module->name = normalised;
  module->name_hash = name_hash(normalised);
  module->file_time = time;
  module->entry_offset = loaded.entry_offset;
  module->line_count = loaded.line_count;
  module->functions = std::move(loaded.functions);
  module->body = std::move(loaded.body);
  // Reset because module_parse pointed the body at the temporary.
  module->body->module = module;
  // Increased on every load, the first one included.
  ++module->generation;
  // Read marks are attached afresh with the new line count.
  module->read_marks = readmarks_attach(engine, normalised, module->line_count);
  return module;
}

ScriptModule& module_load(Engine& engine, std::string_view name) {
  const std::string normalised = module_normalise_name(name);
  // A name that is too long is reported before any attempt to load it.
  if (normalised.size() > kModuleNameMax) {
    script_errorf(engine, sjis("ファイル名[%s]が長すぎます%d文字以内にしてください。").c_str(),
                  normalised.c_str(), static_cast<int>(kModuleNameMax));
  }
  const std::string asked(name);
  // Returns only with a loaded module. Each failure is logged with its reason, the retry-or-quit
  // box is shown, and the load is tried again.
  for (;;) {
    std::string why;
    if (ScriptModule* module = module_try_load(engine, name, &why)) return *module;
    debug_logf(engine, "module_load : [%s] %s", asked.c_str(), why.c_str());
    retry_or_quit_boxf(engine, sjis("VostelObj : ファイル [%s] の読み込みで失敗しました").c_str(),
                       asked.c_str());
  }
}

CodeRef module_entry(ScriptModule& module) {
  // An entry of -1 gives the empty reference, so the caller sees that there is no entry.
  if (module.entry_offset < 0) return {};
  return code_at(module.body.get(), static_cast<uint32_t>(module.entry_offset));
}

Body* module_body_of_address(Engine& engine, const uint8_t* address) {
  if (!address) return nullptr;
  // Live bodies are searched first, then retired ones, which frames may still be running in.
  for (auto& m : engine.modules.modules) {
    if (m->body && m->body->contains(address)) return m->body.get();
  }
  for (auto& body : engine.modules.retired) {
    if (body->contains(address)) return body.get();
  }
  return nullptr;
}

ScriptModule* module_of_address(Engine& engine, const uint8_t* address) {
  Body* body = module_body_of_address(engine, address);
  return body ? body->module : nullptr;
}

CodeRef module_lookup_function(Engine& engine, uint32_t hash, const ScriptModule* first) {
  auto search = [hash](const ScriptModule& m) -> CodeRef {
    for (const ModuleFunction& f : m.functions) {
      if (f.hash == hash) return code_at(m.body.get(), f.offset);
    }
    return {};
  };
  // The caller's own module wins over a function with the same hash elsewhere. Otherwise the first
  // match in list order is taken, which is the most recently loaded module first.
  if (first) {
    if (CodeRef found = search(*first); found.address) return found;
  }
  for (auto& m : engine.modules.modules) {
    if (CodeRef found = search(*m); found.address) return found;
  }
  return {};
}

CodeRef module_find_function(Engine& engine, uint32_t hash) {
  const ScriptModule* caller = nullptr;
  // The caller is the module of the current frame's body. Without a thread or a body, the search
  // covers all modules only.
  if (ScriptThread* thread = engine.interp.thread) {
    const CallFrame& frame = thread->frame();
    if (frame.body) caller = frame.body->module;
  }
  if (CodeRef found = module_lookup_function(engine, hash, caller); found.address) return found;
  // The report is shown even in release mode, and the lookup is not repeated: the only way on
  // is Cancel.
  engine.sources->release_mode = false;
  for (;;) {
    script_errorf(engine,
                  sjis("関数 [%08X] がメモリ上に発見できませんでした。\n関数が存在する場合には、"
                       "$load_libraryを忘れていませんか？")
                      .c_str(),
                  hash);
  }
}

bool module_enter(Engine& engine, std::string_view name) {
  ScriptModule& module = module_load(engine, name);
  ScriptThread& thread = *engine.interp.thread;
  // The thread is reset before the entry is checked, so a missing entry still leaves the thread
  // reset.
  thread_reset(engine, thread);
  const CodeRef entry = module_entry(module);
  if (!entry.address) {
    report_missing_entry(engine, name);
    return false;  // frame 0 stays abandoned: the thread ends instead of running off the body
  }
  thread.frames[0].code = entry.address;
  thread.frames[0].body = entry.body;
  return true;
}

void report_missing_entry(Engine& engine, std::string_view name) {
  script_errorf(engine, sjis("[%s]実行関数が設定されていません。").c_str(),
                std::string(name).c_str());
}

void module_release_all(Engine& engine) {
  // Call targets point into the bodies, so they are cleared along with them.
  engine.interp.call_targets = CallTargets();
  engine.modules.modules.clear();
  engine.modules.retired.clear();
}

void module_free_retired(Engine& engine) {
  auto& retired = engine.modules.retired;
  if (retired.empty()) return;
  // A permanent event handler made by the initialiser outlives every pass and still runs in the
  // body it was registered from: that body stays.
  const auto in_use = [&](const Body* body) {
    return std::any_of(engine.events->handlers.begin(), engine.events->handlers.end(),
                       [&](const EventHandler& h) { return h.handler.body == body; });
  };
  for (auto& body : retired) {
    if (in_use(body.get())) continue;
    for (CallTarget& t : engine.interp.call_targets.entries) {
      // A target is dropped when it leads into this body or when it is cached at a call site
      // inside it.
      if (t.target.body == body.get() || body->contains(t.site)) t = CallTarget();
    }
    body.reset();
  }
  // Reset bodies leave null slots, which are removed here; bodies still in use stay for a later
  // call.
  retired.erase(std::remove(retired.begin(), retired.end(), nullptr), retired.end());
}

}  // namespace vostel
