// The graphic-operation benchmarks keep their figures for a closing table, printed after the
// run, in which each operation reads as a ratio to memcpy of the same bytes and, for the alpha
// work, to SDL's alpha-blending blit of the same pixels.
#pragma once

#include <cstdio>

namespace vostel::bench {

// Prints the operations measured with their yardsticks; nothing when the yardstick was not run.
void print_grp_ops_comparison(std::FILE* out);

}  // namespace vostel::bench
