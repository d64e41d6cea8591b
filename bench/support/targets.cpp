/*
 * Collects named figures while benchmarks run and judges them at the end. Each recording call
 * finds or creates its figure through entry(), which keeps a table by name and a separate list of
 * names in order of first use. run() lets the benchmark library finish first, then turns every
 * figure into a line, prints the lines, appends them to a file if one is named, and derives the
 * exit status. The table is shared by the whole process and has no lock.
 */
#include "bench/support/targets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

namespace epdbench {
namespace {

struct Figure {
  double value = 0;
  std::string unit;
  bool has_target = false;
  double target = 0;
  Better better = Better::kLower;
  std::string why_not;  // not measured
  std::string failure;  // the measurement failed
  // A failure is never met, whatever the value. A figure without a target, such as a note or one
  // that was only marked as not measured, counts as met and does not fail the run.
  bool met() const {
    return failure.empty() &&
           (!has_target || (better == Better::kLower ? value <= target : value >= target));
  }
};

// In the order they were first recorded.
std::vector<std::string>& names() {
  static std::vector<std::string> list;
  return list;
}

std::map<std::string, Figure>& figures() {
  static std::map<std::string, Figure> table;
  return table;
}

// The only place that adds to either container, so each name is listed once and has an entry in
// the table. The reference stays valid as more are added, since a std::map does not move its
// elements.
Figure& entry(const std::string& name) {
  auto [it, added] = figures().try_emplace(name);
  if (added) {
    names().push_back(name);
  }
  return it->second;
}

bool better_than(double a, double b, Better better) {
  return better == Better::kLower ? a < b : a > b;
}

std::string line_of(const std::string& name, const Figure& f) {
  char text[256];
  // A failure hides a reason for not measuring, and either hides the value. snprintf cuts a line
  // at 255 characters.
  if (!f.failure.empty()) {
    std::snprintf(text, sizeof text, "%-58s %s", name.c_str(),
                  ("failed: " + f.failure + "  MISSED").c_str());
  } else if (!f.why_not.empty()) {
    std::snprintf(text, sizeof text, "%-58s %s", name.c_str(),
                  ("not measured: " + f.why_not).c_str());
  } else if (!f.has_target) {
    std::snprintf(text, sizeof text, "%-58s %12.4g %-8s", name.c_str(), f.value, f.unit.c_str());
  } else {
    std::snprintf(text, sizeof text, "%-58s %12.4g %-8s target %s %-10.4g %s", name.c_str(),
                  f.value, f.unit.c_str(), f.better == Better::kLower ? "<=" : ">=", f.target,
                  f.met() ? "met" : "MISSED");
  }
  return text;
}

}  // namespace

void figure(benchmark::State& state, const std::string& name, double value, const char* unit,
            double target, Better better) {
  Figure& f = entry(name);
  // has_target is still false on the first recording, so the initial 0 is not taken for a best
  // value. With lower better, 12, 10, 11 leaves 10.
  if (!f.has_target || better_than(value, f.value, better)) {
    f.value = value;
  }
  f.unit = unit;
  f.has_target = true;
  f.target = target;
  f.better = better;
  state.counters["value"] = value;
  state.counters["target"] = target;
}

void note(benchmark::State& state, const std::string& name, double value, const char* unit) {
  Figure& f = entry(name);
  f.value = value;
  f.unit = unit;
  // The counter gets this value under at most 24 characters of the name; unlike figure(), a
  // repeated note keeps the latest value.
  state.counters[name.substr(0, 24)] = value;
}

void not_measured(const std::string& name, const std::string& why) {
  entry(name).why_not = why;
}

void failed(const std::string& name, const std::string& why) {
  entry(name).failure = why;
}

int run(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::vector<std::string> lines;
  bool all_met = true;
  for (const std::string& name : names()) {
    const Figure& f = figures().at(name);
    lines.push_back(line_of(name, f));
    all_met = all_met && f.met();
  }
  std::printf("\n");
  for (const std::string& line : lines) {
    std::printf("%s\n", line.c_str());
  }
  if (const char* path = std::getenv("EPD_BENCH_FIGURES"); path && *path) {
    // Opened for appending, so that lines already in the file stay.
    std::ofstream out(path, std::ios::app);
    for (const std::string& line : lines) {
      out << line << "\n";
    }
  }
  return all_met ? 0 : 1;
}

}  // namespace epdbench
