/*
 * Indexes each row by its name hash, storing a pointer, so the rows must outlive the table.
 */
#include "script/builtins.h"

namespace vostel {

void BuiltinTable::add(std::span<const BuiltinDef> rows) {
  for (const BuiltinDef& row : rows) table_[builtin_hash(row.name)] = &row;
}

}  // namespace vostel
