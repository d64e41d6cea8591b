// A readable golden of a whole run: the token stream of what the driver sent, one command
// with its data bytes per line, so that a changed run shows where it first differs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace epdtest {

// The lines of a golden file for `tokens` (see tests/support/panel_stream.h): a heading of
// comment lines, then one line per command with its data bytes in hex, "FFx4000" for a byte
// sent 4000 times in a row, a line of more than 16 such items going on in lines indented by
// two spaces; every other token (busy waits, reset levels, pauses) on a line of its own.
std::vector<std::string> golden_lines(const std::vector<std::string>& tokens);

// The lines of a file without their line ends; empty when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path& path);
// Writes the lines, each ended by a newline; false when the file cannot be written.
bool write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Empty when both are the same; otherwise the number of the first line that differs (from
// 1), both versions of it, and which command's data it is in.
std::string first_difference(const std::vector<std::string>& golden,
                             const std::vector<std::string>& actual);

}  // namespace epdtest
