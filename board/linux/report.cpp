/*
 * Writes each message straight to the stream as one prefixed line, with the errno value as text,
 * and keeps no record.
 */
#include "board/linux/report.h"

#include <cstring>

namespace epdlinux {

void Report::say(std::string_view text) {
  out_ << "epd-linux: " << text << '\n';
}

void Report::failure(std::string_view doing, std::string_view device, int error,
                     std::string_view fix) {
  out_ << "epd-linux: cannot " << doing << ' ' << device << ": " << std::strerror(error) << "; "
       << fix << '\n';
}

}  // namespace epdlinux
