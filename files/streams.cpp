#include "files/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "files/stop_signals.h"

namespace epdfile {
namespace {

// N of "PREFIXN", or -1.
int descriptor_after(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix) || path.size() == prefix.size()) {
    return -1;
  }
  const std::string_view digits = path.substr(prefix.size());
  int fd = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  return error == std::errc() && end == digits.data() + digits.size() ? fd : -1;
}

}  // namespace

int named_stream(std::string_view path) {
  if (path == "-" || path == "/dev/stdout") {
    return STDOUT_FILENO;
  }
  if (path == "/dev/stderr") {
    return STDERR_FILENO;
  }
  if (path == "/dev/stdin") {
    return STDIN_FILENO;
  }
  const int fd = descriptor_after(path, "/dev/fd/");
  return fd >= 0 ? fd : descriptor_after(path, "/proc/self/fd/");
}

void open_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free descriptor is this one: every lower one is open.
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
}

bool standard_output_written(const char* who) {
  errno = 0;
  std::cout.flush();  // which flushes standard output too, where the two are in step
  bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  // Some file systems say only on close whether the data got there.
  const int copy = written ? ::dup(STDOUT_FILENO) : -1;
  if (copy >= 0 && ::close(copy) != 0) {
    written = false;
  }
  if (!written) {
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", who,
                 errno != 0 ? std::strerror(errno) : "the write failed");
  }
  return written;
}

int exit_status(int status, const char* who) {
  return standard_output_written(who) || status != 0 ? status : 1;
}

void start_tool() {
  open_closed_standard_streams();
  catch_stop_signals(OnStop::kEndAtOnce);
  // Room for all a tool prints, so that it reaches a file or pipe at the last flush, where a
  // failure is seen with its reason.
  if (::isatty(STDOUT_FILENO) == 0) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  }
}

}  // namespace epdfile
