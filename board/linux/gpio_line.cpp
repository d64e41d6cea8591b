#include "board/linux/gpio_line.h"

#include <linux/gpio.h>

#include "board/linux/gpio_chip.h"

namespace epdlinux {
namespace {

// Edge events read at once; any left over make the next wait return at once.
constexpr int kEventsPerRead = 16;

}  // namespace

GpioLine::GpioLine(Descriptor request, std::uint64_t flags, int level)
    : request_(std::move(request)), flags_(flags), level_(level) {}

int GpioLine::reconfigure(std::uint64_t flags) {
  gpio_v2_line_config config = line_config(flags, level_);
  const int r = request_.kernel().ioctl(request_.get(), GPIO_V2_LINE_SET_CONFIG_IOCTL, &config);
  if (r >= 0) {
    flags_ = flags;
  }
  return r;
}

int GpioLine::write(int level) {
  const int value = level ? 1 : 0;
  if (value == level_) {
    return 0;
  }
  gpio_v2_line_values values{};
  values.bits = static_cast<std::uint64_t>(value);
  values.mask = 1;
  const int r = request_.kernel().ioctl(request_.get(), GPIO_V2_LINE_SET_VALUES_IOCTL, &values);
  if (r >= 0) {
    level_ = value;
  }
  return r;
}

int GpioLine::read() {
  if (last_read_high_ && watches_falling_edge()) {
    wait_for_falling_edge();
  }
  gpio_v2_line_values values{};
  values.mask = 1;
  const int r = request_.kernel().ioctl(request_.get(), GPIO_V2_LINE_GET_VALUES_IOCTL, &values);
  last_read_high_ = r >= 0 && (values.bits & 1) != 0;
  return r < 0 ? r : last_read_high_ ? 1 : 0;
}

bool GpioLine::watches_falling_edge() const {
  return (flags_ & GPIO_V2_LINE_FLAG_EDGE_FALLING) != 0;
}

// The events only say that the line fell; the read that follows says where it is now.
void GpioLine::wait_for_falling_edge() {
  Kernel& kernel = request_.kernel();
  if (kernel.poll(request_.get(), kEdgeWaitMs) > 0) {
    gpio_v2_line_event events[kEventsPerRead];
    kernel.read(request_.get(), events, sizeof events);
  }
}

}  // namespace epdlinux
