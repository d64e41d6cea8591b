// A displayed frame drawn in a terminal in colour: half-block characters, two landscape
// pixels per character in each direction, 125 columns wide.
#pragma once

#include <string>

namespace epdsim {

struct Frame;

inline constexpr int kPreviewColumns = 125;

std::string preview_text(const Frame& frame);

}  // namespace epdsim
