/*
 * Runs the benchmarks chosen on the command line, then prints the interpreter and grp ops
 * comparisons; unrecognized arguments exit with 1.
 */
#include <benchmark/benchmark.h>

#include <cstdio>

#include "grp_ops_bench.h"
#include "interp_bench.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  vostel::bench::print_interp_comparison(stdout);
  vostel::bench::print_grp_ops_comparison(stdout);
  benchmark::Shutdown();
  return 0;
}
