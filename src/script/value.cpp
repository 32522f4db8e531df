/*
 * Allocates, reference-counts and converts script values. Texts and arrays come from mem_alloc
 * with a count of 1 and are freed when string_unref or array_unref brings the count to 0. A string
 * array owns one count of each element text and releases them all when it is freed. value_destroy
 * releases whatever a value owns and leaves it an integer 0, so destroying it twice is harmless.
 */
#include "script/value.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "script/memory.h"

namespace vostel {

ScriptString* string_new(Engine& engine, int32_t size) {
  // A size below 1 is raised to 1 so there is always room for the terminating zero.
  if (size < 1) size = 1;
  auto* s = static_cast<ScriptString*>(
      mem_alloc(engine, offsetof(ScriptString, text) + static_cast<size_t>(size)));
  s->refs = 1;
  s->size = size;
  return s;
}

ScriptString* string_from(Engine& engine, std::string_view text) {
  return string_concat(engine, text, {});
}

ScriptString* string_concat(Engine& engine, std::string_view a, std::string_view b) {
  // The extra byte holds the zero: "ab" and "cde" give size 6.
  const size_t size = a.size() + b.size() + 1;
  // Every byte is written below, so the block need not be cleared first.
  auto* s = static_cast<ScriptString*>(
      mem_alloc_uninitialized(engine, offsetof(ScriptString, text) + size));
  s->refs = 1;
  s->size = static_cast<int32_t>(size);
  if (!a.empty()) std::memcpy(s->text, a.data(), a.size());
  if (!b.empty()) std::memcpy(s->text + a.size(), b.data(), b.size());
  s->text[size - 1] = '\0';
  return s;
}

void string_unref(ScriptString* s) {
  if (--s->refs <= 0) mem_free(s);
}

ScriptArray* array_new(Engine& engine, uint8_t element, int32_t extent1, int32_t extent2,
                       int32_t extent3) {
  // Extents below 1 count as 1.
  const int32_t e1 = extent1 < 1 ? 1 : extent1;
  const int32_t e2 = extent2 < 1 ? 1 : extent2;
  const int32_t e3 = extent3 < 1 ? 1 : extent3;
  // Each product is checked before the next, so no size can wrap past the limit.
  const uint64_t plane = static_cast<uint64_t>(e1) * static_cast<uint64_t>(e2);
  if (plane > kArrayElementLimit) out_of_memory(engine, "malloc");
  const uint64_t count = plane * static_cast<uint64_t>(e3);
  if (count > kArrayElementLimit) out_of_memory(engine, "malloc");
  const size_t element_size = element == kTypeString ? sizeof(ScriptString*) : sizeof(int32_t);
  auto* a = static_cast<ScriptArray*>(
      mem_alloc(engine, sizeof(ScriptArray) + static_cast<size_t>(count) * element_size));
  a->refs = 1;
  a->extent1 = e1;
  a->extent2 = e2;
  a->extent3 = e3;
  a->element = element;
  a->count = static_cast<uint32_t>(count);
  if (element == kTypeString) {
    // Each element gets its own empty text, so every pointer in a string array can be released.
    for (uint32_t i = 0; i < a->count; ++i) a->strings()[i] = string_new(engine, 1);
  }
  return a;
}

void array_unref(ScriptArray* a) {
  if (--a->refs > 0) return;
  if (a->element == kTypeString) {
    for (uint32_t i = 0; i < a->count; ++i) string_unref(a->strings()[i]);
  }
  mem_free(a);
}

ScriptValue default_value(Engine& engine, uint8_t type) {
  ScriptValue v;
  v.type = type;
  switch (type) {
    case kTypeString:
      v.s = string_new(engine, 1);
      break;
    case kTypeIntArray:
      v.a = array_new(engine, kTypeInt, 1, 1, 1);
      break;
    case kTypeFloatArray:
      v.a = array_new(engine, kTypeFloat, 1, 1, 1);
      break;
    case kTypeStringArray:
      v.a = array_new(engine, kTypeString, 1, 1, 1);
      break;
    case kTypeFloat:
      v.f = 0.0f;
      break;
    default:
      // Unknown types become integer 0, because the payload starts at 0.
      v.type = kTypeInt;
      break;
  }
  return v;
}

void value_destroy(ScriptValue& v) {
  if (v.type == kTypeString) {
    string_unref(v.s);
  } else if (is_array_type(v.type)) {
    array_unref(v.a);
  }
  // The type and payload are reset so a destroyed value owns nothing.
  v.type = kTypeInt;
  v.raw = 0;
}

int32_t float_to_int(float f) {
  // Only values strictly inside the integer range truncate; NaN and the rest give INT_MIN.
  if (f > -2147483904.0f && f < 2147483648.0f) return static_cast<int32_t>(f);
  return INT32_MIN;
}

std::string_view as_text(const ScriptValue& v) {
  return v.type == kTypeString ? v.s->view() : std::string_view();
}

bool is_true(const ScriptValue& v) {
  switch (v.type) {
    case kTypeInt:
      return v.i != 0;
    case kTypeFloat:
      return v.f != 0.0f;
    case kTypeString:
      // A text is true only when it is non-empty and its first byte is not zero.
      return v.s->size > 1 && v.s->text[0] != '\0';
    default:
      // Every array is true.
      return true;
  }
}

}  // namespace vostel
