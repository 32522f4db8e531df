// How a family of built-ins writes its table. A row is `BUILTIN(max)`: the script name and the
// handler `builtin::max` are one token, and the kind comes from the names table
// (script/builtin_names.h) at compile time, so none of the three can drift from the others.
//
// A handler is either raw, `bool (Engine&, const BuiltinCall&)`, working on the stack itself, or
// typed, e.g. `int32_t max(Engine&, int32_t a, int32_t b)`: an ordinary built-in whose arguments
// one adapter reads and whose result it pushes. Waiting and stack-managing built-ins, and those
// that need the argument count, stay raw. Every family checks its table with
// `static_assert(builtin_rows_valid(kRows))`.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "script/builtin_names.h"
#include "script/builtins.h"
#include "script/interp.h"

namespace vostel {

// Out-of-range values become infinities instead of an undefined conversion.
inline float saturated_float(double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

namespace builtin_adapter {

// Arguments read as builtin_arg reads them: one the caller did not push is 0 or "". A text is
// the value's bytes as stored (Shift-JIS, zeros included); it stays on the stack, so its view
// lasts the whole call and may be returned.
template <typename T>
T arg(Engine& engine, int32_t i) {
  if constexpr (std::is_same_v<T, int32_t>) {
    return builtin_int(engine, i);
  } else if constexpr (std::is_same_v<T, float>) {
    return builtin_float(engine, i);
  } else {
    static_assert(std::is_same_v<T, std::string_view>,
                  "a typed built-in takes int32_t, float or std::string_view arguments");
    return as_text(builtin_arg(engine, i));
  }
}

template <typename R>
void push_result(Engine& engine, const R& result) {
  if constexpr (std::is_same_v<R, int32_t>) {
    push_int(engine, result);
  } else if constexpr (std::is_same_v<R, float>) {
    push_float(engine, result);
  } else if constexpr (std::is_same_v<R, double>) {
    push_float(engine, saturated_float(result));
  } else {
    static_assert(std::is_same_v<R, std::string> || std::is_same_v<R, std::string_view>,
                  "a typed built-in returns void, int32_t, float, double or a text");
    push_string(engine, result);
  }
}

template <typename F>
struct Typed;

template <typename R, typename... A>
struct Typed<R (*)(Engine&, A...)> {
  template <auto F, size_t... I>
  static void run(Engine& engine, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      F(engine, arg<A>(engine, static_cast<int32_t>(I + 1))...);
      push_int(engine, 0);
    } else {
      push_result<R>(engine, F(engine, arg<A>(engine, static_cast<int32_t>(I + 1))...));
    }
  }

  template <auto F>
  static bool handler(Engine& engine, const BuiltinCall&) {
    run<F>(engine, std::index_sequence_for<A...>{});
    return true;
  }
};

}  // namespace builtin_adapter

template <auto F>
constexpr BuiltinDef builtin_row(std::string_view name, BuiltinKind kind) {
  if constexpr (std::is_same_v<decltype(F), BuiltinHandler>) {
    return {name, kind, F, false};
  } else {
    return {name, kind, &builtin_adapter::Typed<decltype(F)>::template handler<F>, true};
  }
}

// The row of built-in `name`, run by `vostel::builtin::name`.
#define BUILTIN(name) \
  ::vostel::builtin_row<&::vostel::builtin::name>(#name, ::vostel::builtin_kind(#name))

// Never defined: reached only while the compiler checks a faulty table, so that its message
// names the fault.
void builtin_listed_twice_in_its_family();
void builtin_kind_differs_from_the_names_table();
void typed_handler_for_a_builtin_that_is_not_ordinary();

consteval bool builtin_rows_valid(std::span<const BuiltinDef> rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const BuiltinDef& row = rows[i];
    if (row.kind != builtin_kind(row.name)) builtin_kind_differs_from_the_names_table();
    if (row.typed && row.kind != BuiltinKind::kOrdinary) {
      typed_handler_for_a_builtin_that_is_not_ordinary();
    }
    for (size_t j = 0; j < i; ++j) {
      if (rows[j].name == row.name) builtin_listed_twice_in_its_family();
    }
  }
  return true;
}

}  // namespace vostel
