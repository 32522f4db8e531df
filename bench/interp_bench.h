// The interpreter benchmarks keep their figures for a closing table, printed after the run, in
// which each workload reads as one ratio of the interpreter's time to Lua's.
#pragma once

#include <cstdio>

namespace vostel::bench {

// Prints the workloads both sides were measured for; nothing when none was.
void print_interp_comparison(std::FILE* out);

}  // namespace vostel::bench
