// The backend's lines on standard error. A failure is one line that names the device, the
// error and what is likely to fix it; nothing else the backend says takes more than a line.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace epdlinux {

class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& out) : out_(out) {}

  // "epd-linux: TEXT"
  void say(std::string_view text);
  // "epd-linux: cannot DOING DEVICE: ERROR; FIX", `error` an errno value.
  void failure(std::string_view doing, std::string_view device, int error, std::string_view fix);
  // "epd-linux: TEXT" for a failure that no error number explains, such as a device not
  // found: TEXT names what was looked for and what to do.
  void failure(std::string_view text);

  // How many failures were told, and the line of the last one (without its newline), for a
  // caller that turns them into errors of its own.
  int failures() const { return failures_; }
  const std::string& last_failure() const { return last_failure_; }

 private:
  std::ostream& out_;
  int failures_ = 0;
  std::string last_failure_;
};

}  // namespace epdlinux
