// Traces of short runs of the driver on the emulated board, for the replay's tests.
#pragma once

#include <filesystem>
#include <string>

namespace epdtest {

// A base map and `refreshes` partial refreshes of five clock windows, each showing other
// digits, and deep sleep, traced into `trace`. The board instance is left with its panel.
void traced_clock_run(const std::filesystem::path& trace, int refreshes = 1);

// The demo's whole run, traced into `trace`.
void traced_demo_run(const std::filesystem::path& trace);

std::string read_file(const std::filesystem::path& path);

}  // namespace epdtest
