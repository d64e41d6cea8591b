// One requested GPIO line: the descriptor of its request, the level it was last driven to,
// and the calm wait on an input that stays high.
#pragma once

#include <cstdint>

#include "board/linux/descriptor.h"

namespace epdlinux {

// The longest a read of a high input waits for its falling edge.
inline constexpr int kEdgeWaitMs = 1;

class GpioLine {
 public:
  // Takes over the descriptor of a request made with `flags`; an output's level is `level`.
  GpioLine(Descriptor request, std::uint64_t flags, int level);

  // New flags for the line, its level kept: 0, or -errno.
  int reconfigure(std::uint64_t flags);

  // Drives the output to `level` (0 or 1): 0, or -errno. No system call when the line
  // already has that level.
  int write(int level);

  // The level of the line, 0 or 1, or -errno. When the last read found an input with edge
  // detection high, it first waits up to kEdgeWaitMs for the falling edge, so that a caller
  // who reads until the line falls sleeps instead of spinning, and still sees the fall
  // within that time.
  int read();

 private:
  bool watches_falling_edge() const;
  void wait_for_falling_edge();

  Descriptor request_;
  std::uint64_t flags_;
  int level_;
  bool last_read_high_ = false;
};

}  // namespace epdlinux
