// A picture as an RGB PNG file, 250 x 122 pixels.
#pragma once

#include <string>

#include "sim/picture.h"

namespace epdsim {

// False, with the reason on standard error, when the file cannot be written.
bool write_png(const std::string& path, const Picture& picture);

}  // namespace epdsim
