// An open descriptor that closes itself, through the kernel seam that opened it.
#pragma once

#include <utility>

#include "board/linux/kernel.h"

namespace epdlinux {

class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(Kernel& kernel, int fd) : kernel_(&kernel), fd_(fd) {}
  ~Descriptor() { reset(); }
  // The source is left at -1, so only one of the two ever closes the number.
  Descriptor(Descriptor&& other) noexcept
      : kernel_(other.kernel_), fd_(std::exchange(other.fd_, -1)) {}
  // Closes the descriptor held so far before taking the other's. Without the self check, assigning
  // an object to itself would close the descriptor it is meant to keep.
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      kernel_ = other.kernel_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Dereferences kernel_, so it must not be called on a default-constructed Descriptor, where the
  // pointer is null.
  Kernel& kernel() const { return *kernel_; }

  void reset() {
    if (fd_ >= 0) {
      kernel_->close(fd_);
      fd_ = -1;
    }
  }

 private:
  Kernel* kernel_ = nullptr;
  int fd_ = -1;
};

}  // namespace epdlinux
