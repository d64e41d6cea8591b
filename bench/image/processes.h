// Programs run as a user runs them: whole processes, timed from start to exit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace epdbench {

// Runs `argv` (argv[0] a path) with its standard output and error sent away. Returns the
// wall time in milliseconds, or nothing when it could not start or did not exit with 0.
std::optional<double> run_timed(const std::vector<std::string>& argv);

// ImageMagick's convert: EPD_BENCH_CONVERT when set, else the first `convert` on PATH that
// is a program rather than a script in front of one (a script's own start-up would count
// against it in every run). Empty when there is none, or when it is not ImageMagick.
std::string find_imagemagick();
// The first line `program -version` prints, such as "Version: ImageMagick 6.9.11-60 Q16 ...".
std::string version_of(const std::string& program);

// The median of the values; 0 for none.
double median(std::vector<double> values);

}  // namespace epdbench
