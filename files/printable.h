// Text from outside (a trace's bytes, a setting, a file name) made safe to print on a
// terminal: control characters, and bytes that are not part of printable UTF-8, are
// written as \xNN; everything else is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace epdfile {

std::string printable(std::string_view text);

}  // namespace epdfile
