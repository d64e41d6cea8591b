#include "tools/replay/trace_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/stop_signals.h"

namespace epdreplay {
namespace {

// The window mapped now, for the bus-error handler: a file cut shorter while it is mapped
// gives a bus error at the first page past its new end.
volatile sig_atomic_t shrank = 0;
char* volatile mapped_window = nullptr;
volatile std::size_t mapped_bytes = 0;

// Zero pages in place of the file's: the reader takes the first of them for a bad line,
// the replay ends there as it does at any bad line, and the file is said to have shrunk.
void on_bus_error(int signal, siginfo_t* info, void*) {
  char* const at = static_cast<char*>(info->si_addr);
  char* const window = mapped_window;
  if (window != nullptr && at >= window && at < window + mapped_bytes &&
      ::mmap(window, mapped_bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
          MAP_FAILED) {
    shrank = 1;
    return;
  }
  ::signal(signal, SIG_DFL);  // not ours: the bus error it is
  ::raise(signal);
}

void catch_bus_errors() {
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

std::size_t page_bytes() {
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

TraceFile::TraceFile(int fd, std::size_t window_bytes)
    : fd_(fd),
      // Two pages at least, so that a window holds a page's worth past where it starts.
      window_limit_(std::max<std::size_t>(2, (window_bytes + page_bytes() - 1) / page_bytes()) *
                    page_bytes()) {
  struct stat st {};
  const off_t origin = ::lseek(fd_, 0, SEEK_CUR);  // where a shell may have left it
  mappable_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && origin >= 0;
  if (mappable_) {
    origin_ = static_cast<std::uint64_t>(origin);
    catch_bus_errors();
  }
}

TraceFile::~TraceFile() {
  unmap();
  if (fd_ > STDERR_FILENO) {
    ::close(fd_);
  }
}

std::size_t TraceFile::read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR || epdfile::stop_signal() != 0) {
      error_ = errno;
      return 0;
    }
  }
}

// A window from the page that holds `position`; the file's size is asked again each time,
// so a trace that grows is read as far as it has come, as read() would.
std::string_view TraceFile::view_from(std::uint64_t trace_position) {
  const std::uint64_t position = origin_ + trace_position;
  if (!mappable_ || shrank) {
    return {};
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
    return {};
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (position >= size) {
    return {};
  }
  const std::uint64_t page = page_bytes();
  const std::uint64_t start = position / page * page;
  const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(window_limit_, size - start));
  void* window = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(start));
  if (window == MAP_FAILED) {
    if (trace_position == 0) {
      mappable_ = false;  // read() instead, from the start
    } else {
      error_ = errno;
    }
    return {};
  }
  unmap();  // after the new one is made: on a failure the last view stays good
  window_ = static_cast<char*>(window);
  window_bytes_ = bytes;
  mapped_bytes = bytes;
  mapped_window = window_;
  const std::size_t skip = static_cast<std::size_t>(position - start);
  return {window_ + skip, bytes - skip};
}

void TraceFile::unmap() {
  if (window_ == nullptr) {
    return;
  }
  mapped_window = nullptr;
  ::munmap(window_, window_bytes_);
  window_ = nullptr;
}

std::string TraceFile::problem() const {
  if (shrank) {
    return "the file shrank while it was read";
  }
  return error_ != 0 ? std::strerror(error_) : "";
}

}  // namespace epdreplay
