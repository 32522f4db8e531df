// Resolved targets of script call instructions. The call instruction's 32-bit cache operand
// holds an index into this table (0: not resolved yet), never an address. An entry remembers the
// call site it was made for, so a stray operand value from a damaged file cannot borrow another
// site's target, and the generation of the target's module, so a reload sends calls to the new
// body.
#pragma once

#include <cstdint>
#include <vector>

#include "script/module.h"

namespace vostel {

struct CallTarget {
  const uint8_t* site = nullptr;  // the cache operand it belongs to
  CodeRef target;
  uint32_t generation = 0;
};

struct CallTargets {
  std::vector<CallTarget> entries = std::vector<CallTarget>(1);  // entry 0 is "unresolved"

  // The cached target for the operand at `site` holding `index`, when it is still good.
  const CodeRef* lookup(uint32_t index, const uint8_t* site) const {
    if (index == 0 || index >= entries.size()) return nullptr;
    const CallTarget& e = entries[index];
    if (e.site != site || !e.target.body || !e.target.body->module ||
        e.target.body->module->generation != e.generation) {
      return nullptr;
    }
    return &e.target;
  }
  // Stores a target for a site; the index to write into the operand.
  uint32_t remember(const uint8_t* site, const CodeRef& target) {
    entries.push_back({site, target, target.body->module->generation});
    return static_cast<uint32_t>(entries.size() - 1);
  }
};

}  // namespace vostel
