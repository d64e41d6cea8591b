// Programs run as a user runs them: whole processes, timed from start to exit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace epdbench {

// Runs `argv` (argv[0] a path) with its standard output and error sent away. Returns the
// wall time in milliseconds, or nothing when it could not start or did not exit with 0.
std::optional<double> run_timed(const std::vector<std::string>& argv);

// What a whole run cost: its wall time and the most memory it held at once.
struct RunCost {
  double ms = 0;
  double peak_mb = 0;  // resident, as the kernel counts it (ru_maxrss)
};
// Runs `argv` as run_timed does and measures it; nothing when it did not exit with 0.
std::optional<RunCost> run_measured(const std::vector<std::string>& argv);

// A program to time against, found by name and by what it says when asked.
struct Wanted {
  const char* name;                // on PATH, such as "convert"
  std::vector<std::string> asked;  // the arguments that make it tell what it is
  const char* answer;              // what its answer holds, such as "ImageMagick"
  const char* setting;             // the environment variable that names it instead
};
// The program the setting names when it is set, else the first on PATH that is a program
// rather than a script in front of one (a script's own start-up would count against it in
// every run), in both cases only if it answers as wanted. Empty when there is none.
std::string find_program(const Wanted& wanted);
// The first line a program prints, such as "Version: ImageMagick 6.9.11-60 Q16 ...".
std::string first_line(const std::vector<std::string>& argv);

// The median of the values; 0 for none.
double median(std::vector<double> values);

}  // namespace epdbench
