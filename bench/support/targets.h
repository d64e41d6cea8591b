// The benchmarks' figures against their targets. A benchmark records each figure it
// measures with the target it must meet; at the end each program prints them, appends
// them to the suite's file of figures (EPD_BENCH_FIGURES) and fails when one is missed.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace epdbench {

enum class Better { kLower, kHigher };

// Records a figure (the benchmark's counters show it too). A figure recorded again, by a
// repetition, keeps its best value.
void figure(benchmark::State& state, const std::string& name, double value, const char* unit,
            double target, Better better);

// A figure that has no target, recorded only to be printed beside the others.
void note(benchmark::State& state, const std::string& name, double value, const char* unit);

// A figure that could not be measured here, and why (a missing tool, say).
void not_measured(const std::string& name, const std::string& why);

// A figure whose measurement failed (a program under test that did not run through): it
// counts as missed.
void failed(const std::string& name, const std::string& why);

// Runs the program's benchmarks, then prints and appends every figure; the exit status is
// 1 when a target was missed.
int run(int argc, char** argv);

}  // namespace epdbench
