// The kernel calls the Linux backend makes, behind one seam: the system's own in a real
// run, a fake in the tests and the benchmark. Every call returns what the system call
// returns on success and -errno on failure, so that no caller reads errno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace epdlinux {

class Kernel {
 public:
  virtual ~Kernel() = default;

  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  // Waits up to `timeout_ms` for `fd` to become readable: 1 when it is, 0 when the time ran
  // out.
  virtual int poll(int fd, int timeout_ms) = 0;
  virtual long read(int fd, void* buffer, std::size_t size) = 0;

  // The monotonic clock, in nanoseconds, and a sleep until it reads at least `t_ns`.
  virtual std::uint64_t now_ns() = 0;
  virtual void sleep_until_ns(std::uint64_t t_ns) = 0;
};

// The system's calls.
Kernel& system_kernel();

}  // namespace epdlinux
