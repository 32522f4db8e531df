// The script value model: every variable, stack entry and array element is a ScriptValue; texts
// and arrays are reference-counted objects that a value owns one count of.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vostel {

struct Engine;

enum ValueType : uint8_t {
  kTypeInt = 0,
  kTypeFloat = 1,
  kTypeString = 2,
  kTypeIntArray = 3,
  kTypeFloatArray = 4,
  kTypeStringArray = 5,
};

enum Scope : uint8_t {
  kScopePersistent = 0,  // "#"
  kScopeGlobal = 1,      // "@"
  kScopeThread = 2,      // "%"
  kScopeLocal = 3,       // "_" (the stack)
};

inline bool is_array_type(uint8_t type) {
  return type >= kTypeIntArray && type <= kTypeStringArray;
}
inline bool is_object_type(uint8_t type) { return type == kTypeString || is_array_type(type); }

// A text and its terminating zero; `size` counts the zero (1 for the empty text).
struct ScriptString {
  int32_t refs;
  int32_t size;
  char text[1];  // `size` bytes in fact

  std::string_view view() const { return {text, static_cast<size_t>(size > 0 ? size - 1 : 0)}; }
};

// Up to three dimensions; `extent3` 0 marks an array that never got its size. The `count`
// elements follow the header in the same allocation.
struct ScriptArray {
  int32_t refs;
  int32_t extent3;
  int32_t extent2;
  int32_t extent1;
  uint8_t element;  // kTypeInt, kTypeFloat or kTypeString
  uint32_t count;   // extent1 * extent2 * extent3

  int32_t* ints() { return reinterpret_cast<int32_t*>(elements()); }
  float* floats() { return reinterpret_cast<float*>(elements()); }
  ScriptString** strings() { return reinterpret_cast<ScriptString**>(elements()); }
  const int32_t* ints() const { return const_cast<ScriptArray*>(this)->ints(); }
  const float* floats() const { return const_cast<ScriptArray*>(this)->floats(); }
  ScriptString* const* strings() const { return const_cast<ScriptArray*>(this)->strings(); }

 private:
  uint8_t* elements() { return reinterpret_cast<uint8_t*>(this) + sizeof(ScriptArray); }
};
static_assert(sizeof(ScriptArray) % alignof(ScriptString*) == 0);

struct ScriptValue {
  uint32_t hash = 0;
  uint8_t type = kTypeInt;
  uint8_t scope = kScopeLocal;
  union {
    int32_t i;
    float f;
    ScriptString* s;
    ScriptArray* a;
    uint64_t raw = 0;
  };

  static ScriptValue of_int(int32_t v) {
    ScriptValue out;
    out.i = v;
    return out;
  }
  static ScriptValue of_float(float v) {
    ScriptValue out;
    out.type = kTypeFloat;
    out.f = v;
    return out;
  }
  // The 32 payload bits, whatever the type says they are.
  uint32_t bits() const { return static_cast<uint32_t>(raw); }
  void set_bits(uint32_t b) { raw = b; }
};
static_assert(sizeof(ScriptValue) == 16);

// ---- Objects ----

// A new text of `size` bytes including the zero (at least 1), reference count 1; the bytes are
// zero.
ScriptString* string_new(Engine& engine, int32_t size);
ScriptString* string_from(Engine& engine, std::string_view text);
// A new text of the bytes of `a` followed by those of `b`, reference count 1.
ScriptString* string_concat(Engine& engine, std::string_view a, std::string_view b);
inline void string_ref(ScriptString* s) { ++s->refs; }
void string_unref(ScriptString* s);

// Extents below 1 count as 1; a product above the element limit is an allocation failure.
inline constexpr uint64_t kArrayElementLimit = uint64_t{16} << 20;
ScriptArray* array_new(Engine& engine, uint8_t element, int32_t extent1, int32_t extent2,
                       int32_t extent3);
inline void array_ref(ScriptArray* a) { ++a->refs; }
void array_unref(ScriptArray* a);

// ---- Values ----

// The value a variable or local starts with: 0, 0.0, a new empty text, or a new 1x1x1 array.
ScriptValue default_value(Engine& engine, uint8_t type);
// Releases what the value owns and leaves an integer 0.
void value_destroy(ScriptValue& v);
// Adds the count that a copy of `v` owns.
inline void value_ref(const ScriptValue& v) {
  if (v.type == kTypeString) {
    string_ref(v.s);
  } else if (is_array_type(v.type)) {
    array_ref(v.a);
  }
}

inline float as_float(const ScriptValue& v) {
  return v.type == kTypeFloat ? v.f : static_cast<float>(v.i);
}
// Float to integer truncates toward zero; what an integer cannot hold becomes 0x80000000.
int32_t float_to_int(float f);
inline int32_t as_int(const ScriptValue& v) {
  return v.type == kTypeFloat ? float_to_int(v.f) : v.i;
}
// The text of a string value; "" for anything else.
std::string_view as_text(const ScriptValue& v);
bool is_true(const ScriptValue& v);

}  // namespace vostel
