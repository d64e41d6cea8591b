// Comparing the frames a run left on the emulated panel with the pictures they should be.
#pragma once

#include <filesystem>
#include <string>

namespace epdtest {

// Empty when the two PNG files hold the same pixels; else one line saying where they first
// differ, for a test's message.
std::string picture_difference(const std::filesystem::path& shown,
                               const std::filesystem::path& expected);

}  // namespace epdtest
