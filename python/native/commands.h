// The programs' command lines in the module's process, for python3 -m epaper213: epd-show's
// on the board the module chooses, epd-image's as it is.
#pragma once

#include <string>
#include <vector>

#include "python/native/session.h"

namespace epdpy {

// epd-show with `args` (without the program name) on `board`: its exit status. Throws the
// error of a signal (KeyboardInterrupt) after making the panel safe.
int run_show(const std::vector<std::string>& args, BoardKind board);

// epd-image with `args`: its exit status.
int run_image(const std::vector<std::string>& args);

}  // namespace epdpy
