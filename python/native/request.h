// What a script asks of a picture. The keyword arguments of the Python calls come as the
// options of epd-show of the same names (fit=True as --fit, dither="floyd" as
// --dither=floyd), and epd-show's own parser reads them: the same meanings, defaults and
// messages.
#pragma once

#include <string>
#include <vector>

#include "tools/show/show.h"

namespace epdpy {

// Throws epdimg::ImageError as epd-show would refuse the options.
epdshow::Options request(const std::vector<std::string>& options);

}  // namespace epdpy
