/*
 * Writes each message to the stream as one prefixed line. Both forms of failure first build that
 * line in last_failure_ and count it, so a caller can fetch it afterwards without the newline.
 */
#include "board/linux/diagnostics.h"

#include <cstring>

namespace epdlinux {

void Diagnostics::say(std::string_view text) {
  out_ << "epd-linux: " << text << '\n';
}

void Diagnostics::failure(std::string_view doing, std::string_view device, int error,
                          std::string_view fix) {
  last_failure_ = "epd-linux: cannot ";
  last_failure_.append(doing).append(" ").append(device).append(": ");
  last_failure_.append(std::strerror(error)).append("; ").append(fix);
  ++failures_;
  out_ << last_failure_ << '\n';
}

void Diagnostics::failure(std::string_view text) {
  last_failure_ = "epd-linux: ";
  last_failure_.append(text);
  ++failures_;
  out_ << last_failure_ << '\n';
}

}  // namespace epdlinux
