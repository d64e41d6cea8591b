// The seam's real side: each call straight into the system.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "board/linux/kernel.h"

namespace epdlinux {
namespace {

constexpr std::uint64_t kNsPerSecond = 1'000'000'000;

long result(long value) {
  return value < 0 ? -errno : value;
}

class SystemKernel final : public Kernel {
 public:
  int open(const char* path, int flags) override {
    return static_cast<int>(result(::open(path, flags | O_CLOEXEC)));
  }

  int close(int fd) override { return static_cast<int>(result(::close(fd))); }

  int ioctl(int fd, unsigned long request, void* arg) override {
    return static_cast<int>(result(::ioctl(fd, request, arg)));
  }

  int poll(int fd, int timeout_ms) override {
    pollfd watched = {fd, POLLIN, 0};
    return static_cast<int>(result(::poll(&watched, 1, timeout_ms)));
  }

  long read(int fd, void* buffer, std::size_t size) override {
    return result(::read(fd, buffer, size));
  }

  std::uint64_t now_ns() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kNsPerSecond +
           static_cast<std::uint64_t>(now.tv_nsec);
  }

  // An absolute deadline: a signal that cuts the sleep short only restarts it.
  void sleep_until_ns(std::uint64_t t_ns) override {
    timespec until{};
    until.tv_sec = static_cast<time_t>(t_ns / kNsPerSecond);
    until.tv_nsec = static_cast<long>(t_ns % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
};

}  // namespace

// Never destroyed: the board that the C calls reach closes its descriptors through it when
// the program exits.
Kernel& system_kernel() {
  static Kernel* const kernel = new SystemKernel;
  return *kernel;
}

}  // namespace epdlinux
