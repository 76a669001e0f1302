#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace virelo::bench {

// The middle of samples (the upper middle of an even count); samples are reordered.
inline double Median(std::vector<double>& samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

// Runs the benchmarks the command line asks for; false on an argument it does not know.
inline bool RunBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return true;
}

}  // namespace virelo::bench
