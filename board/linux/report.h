// The backend's lines on standard error. A failure is one line that names the device, the
// error and what is likely to fix it; nothing else the backend says takes more than a line.
#pragma once

#include <ostream>
#include <string_view>

namespace epdlinux {

class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}

  // "epd-linux: TEXT"
  void say(std::string_view text);
  // "epd-linux: cannot DOING DEVICE: ERROR; FIX", `error` an errno value.
  void failure(std::string_view doing, std::string_view device, int error, std::string_view fix);

 private:
  std::ostream& out_;
};

}  // namespace epdlinux
