/*
 * Answers open, close, ioctl, poll, read and sleep as the GPIO and SPI devices of Linux would,
 * from tables in memory and a simulated clock. A test first describes the machine, because later
 * calls look up its chips, devices and planned failures. Opening a chip gives a descriptor whose
 * line requests give further descriptors, each tied to one line, and ioctl() dispatches on the
 * descriptor's kind. Calls pass through begin(), which counts them and advances the clock;
 * transfers, waits and sleeps advance it further. settle() turns a fall that the clock has passed
 * into an event for poll() and read(). Errors are returned as negative errno values.
 */
#include "tests/fake_kernel/fake_kernel.h"

#include <linux/spi/spidev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace epdlinux {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;
constexpr std::uint64_t kNsPerSecond = 1'000'000'000;
constexpr std::uint64_t kDirections = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_OUTPUT;
constexpr std::uint64_t kEdges = GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING;

// The kernel refuses both directions at once, and edge detection on an output.
bool valid_flags(std::uint64_t flags) {
  if ((flags & kDirections) == kDirections) {
    return false;
  }
  return !((flags & GPIO_V2_LINE_FLAG_OUTPUT) && (flags & kEdges));
}

// The level an output configuration gives its first line: its output-values attribute,
// else low.
int output_level(const gpio_v2_line_config& config) {
  // The count comes from the caller, so it is also held to the size of the array.
  for (std::uint32_t i = 0; i < config.num_attrs && i < GPIO_V2_LINE_NUM_ATTRS_MAX; ++i) {
    const gpio_v2_line_config_attribute& a = config.attrs[i];
    // Bit 0 of the mask stands for the request's first line; an attribute that does not cover it
    // is passed over.
    if (a.attr.id == GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES && (a.mask & 1)) {
      return static_cast<int>(a.attr.values & 1);
    }
  }
  return 0;
}

void copy_name(char (&out)[GPIO_MAX_NAME_SIZE], const std::string& name) {
  // Copies at most one byte less than the field and leaves the last one alone, so the caller's
  // struct has to be zeroed for a long name to end in a null.
  std::strncpy(out, name.c_str(), GPIO_MAX_NAME_SIZE - 1);
}

}  // namespace

// ---- The machine ----------------------------------------------------------------------

void FakeKernel::add_chip(const std::string& path, const std::string& name,
                          const std::string& label, unsigned lines) {
  // Open descriptors keep a chip's index, which stays valid because chips are added at the end.
  chips_.push_back({path, name, label, lines, {}});
}

void FakeKernel::add_spi_device(const std::string& path) {
  spi_devices_.push_back(path);
}

void FakeKernel::hold_line(const std::string& chip, unsigned offset, const std::string& consumer) {
  // A line counts as held while its holder's name is not empty, so consumer must not be empty
  // here. The chip has to have been added before.
  line_of(chip, offset).holder = consumer;
}

void FakeKernel::fail_open(const std::string& path, int error) {
  open_failures_[path] = error;
}

void FakeKernel::fail_ioctl(unsigned long request, int error, int successes) {
  // With successes = 2 the first two requests go through and each later one fails with error. A
  // second call for the same request replaces the plan.
  ioctl_failures_[request] = {error, successes};
}

void FakeKernel::drive_high_until(const std::string& chip, unsigned offset, std::uint64_t t_ns) {
  Line& line = line_of(chip, offset);
  // A fall that is already past has to become an event now, before its time is overwritten.
  settle(line);
  line.high_until = t_ns;
  // A time that is not ahead of the clock leaves the line low with no fall to report.
  line.fall_due = t_ns > now_;
}

// Counts attempts, including those that failed or came on a bad descriptor.
long FakeKernel::ioctls(unsigned long request) const {
  const auto it = ioctl_counts_.find(request);
  return it == ioctl_counts_.end() ? 0 : it->second;
}

int FakeKernel::level(const std::string& chip, unsigned offset) const {
  for (const Chip& c : chips_) {
    if (c.path != chip) {
      continue;
    }
    const auto it = c.line.find(offset);
    // Gives -1 for an unknown chip and for a line not used so far; find() is used because looking
    // must not create the line.
    return it == c.line.end() ? -1 : it->second.level;
  }
  return -1;
}

FakeKernel::Chip* FakeKernel::chip_at(const std::string& path) {
  for (Chip& chip : chips_) {
    if (chip.path == path) {
      return &chip;
    }
  }
  return nullptr;
}

FakeKernel::Line& FakeKernel::line_of(const std::string& chip, unsigned offset) {
  // Creates the line on first use. The chip must exist, as the pointer is not checked.
  return chip_at(chip)->line[offset];
}

// ---- Calls ----------------------------------------------------------------------------

void FakeKernel::begin(Kind kind, int fd, unsigned long request, int timeout_ms, const char* path) {
  ++system_calls_;
  // The count goes up even when calls are not kept. A kept call carries the time at which it
  // started, before its own cost is added.
  if (keep_) {
    calls_.push_back({kind, fd, request, timeout_ms, path, now_});
  }
  now_ += kCallNs;
}

int FakeKernel::injected(unsigned long request) {
  const auto it = ioctl_failures_.find(request);
  if (it == ioctl_failures_.end()) {
    return 0;
  }
  // Uses up one planned success; at 0 the failure stays in force for good.
  if (it->second.successes > 0) {
    --it->second.successes;
    return 0;
  }
  return it->second.error;
}

int FakeKernel::new_fd(Open open) {
  // Numbers are not given out again, so a descriptor used after close gets -EBADF instead of
  // reaching a newer file.
  const int fd = next_fd_++;
  open_[fd] = open;
  return fd;
}

int FakeKernel::open(const char* path, int) {
  begin(Kind::kOpen, -1, 0, 0, path);
  // Looked up before the devices, so a planned failure also hides a path that exists.
  if (const auto it = open_failures_.find(path); it != open_failures_.end()) {
    return -it->second;
  }
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    if (chips_[i].path == path) {
      return new_fd({What::kChip, i, nullptr});
    }
  }
  if (std::find(spi_devices_.begin(), spi_devices_.end(), path) != spi_devices_.end()) {
    return new_fd({What::kSpi, 0, nullptr});
  }
  return -ENOENT;
}

// Closing a request frees its line, and its waiting events go with it.
int FakeKernel::close(int fd) {
  begin(Kind::kClose, fd);
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    return -EBADF;
  }
  // Only descriptors of line requests carry a line. Its level and flags stay as they were, and
  // closing the chip's descriptor leaves requested lines held.
  if (Line* line = it->second.line) {
    line->holder.clear();
    line->events = 0;
  }
  open_.erase(it);
  return 0;
}

int FakeKernel::ioctl(int fd, unsigned long request, void* arg) {
  begin(Kind::kIoctl, fd, request);
  ++ioctl_counts_[request];
  // A planned failure comes before the descriptor is looked at, so it is returned even for one
  // that is not open.
  if (const int error = injected(request)) {
    return -error;
  }
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    return -EBADF;
  }
  switch (it->second.what) {
    case What::kChip:
      return chip_ioctl(chips_[it->second.chip], request, arg);
    case What::kLine:
      return line_ioctl(*it->second.line, request, arg);
    case What::kSpi:
      return spi_ioctl(request, arg);
  }
  return -ENOTTY;
}

int FakeKernel::chip_ioctl(Chip& chip, unsigned long request, void* arg) {
  if (request == GPIO_GET_CHIPINFO_IOCTL) {
    auto& info = *static_cast<gpiochip_info*>(arg);
    copy_name(info.name, chip.name);
    copy_name(info.label, chip.label);
    info.lines = chip.lines;
    return 0;
  }
  if (request == GPIO_V2_GET_LINEINFO_IOCTL) {
    auto& info = *static_cast<gpio_v2_line_info*>(arg);
    // Checked before the lookup below, which would otherwise create a line the chip does not have.
    if (info.offset >= chip.lines) {
      return -EINVAL;
    }
    const Line& line = chip.line[info.offset];
    copy_name(info.consumer, line.holder);
    // The used flag is worked out from the holder each time and is not stored, so it cannot
    // disagree with it.
    info.flags = line.flags | (line.holder.empty() ? 0 : GPIO_V2_LINE_FLAG_USED);
    return 0;
  }
  if (request == GPIO_V2_GET_LINE_IOCTL) {
    return request_line(chip, *static_cast<gpio_v2_line_request*>(arg));
  }
  return -ENOTTY;
}

int FakeKernel::request_line(Chip& chip, gpio_v2_line_request& request) {
  // Kept before any check, so refused requests are recorded too, as the caller passed them.
  requests_.push_back(request);
  if (request.num_lines != 1 || request.offsets[0] >= chip.lines ||
      !valid_flags(request.config.flags)) {
    return -EINVAL;
  }
  Line& line = chip.line[request.offsets[0]];
  if (!line.holder.empty()) {
    return -EBUSY;
  }
  line.holder = request.consumer;
  line.flags = request.config.flags;
  if (line.flags & GPIO_V2_LINE_FLAG_OUTPUT) {
    line.level = output_level(request.config);
  }
  // For a fall set to 5 ms, a request at 6 ms sees only a low line, while one at 4 ms still gets
  // the event.
  line.fall_due = line.fall_due && line.high_until > now_;  // no event for a fall before
  line.events = 0;
  // The descriptor points straight at the line, which therefore has to stay in place while it is
  // open.
  request.fd = new_fd({What::kLine, 0, &line});
  return 0;
}

int FakeKernel::line_ioctl(Line& line, unsigned long request, void* arg) {
  if (request == GPIO_V2_LINE_SET_CONFIG_IOCTL) {
    auto& config = *static_cast<gpio_v2_line_config*>(arg);
    configs_.push_back({0, config});
    if (!valid_flags(config.flags)) {
      return -EINVAL;
    }
    line.flags = config.flags;
    // An input has no driven level and is marked -1; its value is worked out from the clock when
    // read.
    line.level = (line.flags & GPIO_V2_LINE_FLAG_OUTPUT) ? output_level(config) : -1;
    return 0;
  }
  auto& values = *static_cast<gpio_v2_line_values*>(arg);
  const bool output = (line.flags & GPIO_V2_LINE_FLAG_OUTPUT) != 0;
  if (request == GPIO_V2_LINE_SET_VALUES_IOCTL) {
    if (!output) {
      return -EPERM;
    }
    if (values.mask & 1) {
      line.level = static_cast<int>(values.bits & 1);
    }
    return 0;
  }
  if (request == GPIO_V2_LINE_GET_VALUES_IOCTL) {
    // An input is high strictly before high_until and low from that moment on, the same boundary
    // settle() uses.
    const int level = output ? line.level : now_ < line.high_until ? 1 : 0;
    values.bits = static_cast<std::uint64_t>(level) & values.mask;
    return 0;
  }
  return -ENOTTY;
}

int FakeKernel::spi_ioctl(unsigned long request, void* arg) {
  if (request == SPI_IOC_WR_MODE) {
    // The settings are held once for the emulated machine, so both SPI device paths share them.
    spi_.mode = *static_cast<std::uint8_t*>(arg);
  } else if (request == SPI_IOC_WR_BITS_PER_WORD) {
    spi_.bits_per_word = *static_cast<std::uint8_t*>(arg);
  } else if (request == SPI_IOC_WR_MAX_SPEED_HZ) {
    spi_.speed_hz = *static_cast<std::uint32_t*>(arg);
  } else if (request == SPI_IOC_MESSAGE(1)) {
    return transfer(arg);
  } else {
    return -ENOTTY;
  }
  return 0;
}

// The bytes go out at the device's clock, and the data-in line's bytes come back.
int FakeKernel::transfer(const void* arg) {
  const auto& message = *static_cast<const spi_ioc_transfer*>(arg);
  auto* tx = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(message.tx_buf));
  auto* rx = reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(message.rx_buf));
  if (keep_) {
    transfers_.push_back(
        {{tx, tx + message.len}, message.len, message.speed_hz, message.bits_per_word});
  }
  // A zero rx_buf means the caller does not want the incoming bytes.
  if (rx) {
    std::memset(rx, kMiso, message.len);
  }
  // The speed set by ioctl counts here, not the one in the message, and 1 Hz stands in for an
  // unset speed to avoid dividing by zero. At 10 MHz, 4000 bytes take 32000 bits * 100 ns = 3.2
  // ms.
  const std::uint64_t hz = spi_.speed_hz > 0 ? static_cast<std::uint64_t>(spi_.speed_hz) : 1;
  now_ += message.len * 8ULL * kNsPerSecond / hz;
  return static_cast<int>(message.len);
}

// A fall that the clock has passed becomes an event, if the line watches for it.
void FakeKernel::settle(Line& line) {
  if (!line.fall_due || now_ < line.high_until) {
    return;
  }
  // Cleared even when nobody watches, so a fall is reported once at most and is lost to a later
  // watcher.
  line.fall_due = false;
  if (!line.holder.empty() && (line.flags & GPIO_V2_LINE_FLAG_EDGE_FALLING)) {
    ++line.events;
  }
}

int FakeKernel::poll(int fd, int timeout_ms) {
  begin(Kind::kPoll, fd, 0, timeout_ms);
  const auto it = open_.find(fd);
  if (it == open_.end() || !it->second.line) {
    return -EBADF;
  }
  Line& line = *it->second.line;
  settle(line);
  if (line.events > 0) {
    return 1;
  }
  // timeout_ms must not be negative: the cast is unsigned, so -1 does not mean waiting without
  // end.
  const std::uint64_t deadline = now_ + static_cast<std::uint64_t>(timeout_ms) * kNsPerMs;
  const bool falls_in_time =
      line.fall_due && line.high_until <= deadline && (line.flags & GPIO_V2_LINE_FLAG_EDGE_FALLING);
  // Jumps to whichever comes first. At 2 ms with a fall due at 5 ms, a timeout of 10 ms stops the
  // clock at 5 and returns 1; a timeout of 2 ms stops it at 4 and returns 0.
  now_ = falls_in_time ? line.high_until : deadline;
  settle(line);
  return line.events > 0 ? 1 : 0;
}

long FakeKernel::read(int fd, void* buffer, std::size_t size) {
  begin(Kind::kRead, fd);
  const auto it = open_.find(fd);
  if (it == open_.end() || !it->second.line) {
    return -EBADF;
  }
  Line& line = *it->second.line;
  settle(line);
  // Only whole events are handed over: a buffer of 100 bytes takes two of 48. Events that do not
  // fit stay for the next read.
  const std::size_t fit = size / sizeof(gpio_v2_line_event);
  const std::size_t n = std::min(fit, static_cast<std::size_t>(line.events));
  if (n == 0) {
    // Does not wait: no event, or a buffer too small for one, returns at once.
    return -EAGAIN;
  }
  auto* events = static_cast<gpio_v2_line_event*>(buffer);
  for (std::size_t i = 0; i < n; ++i) {
    events[i] = {};
    events[i].id = GPIO_V2_LINE_EVENT_FALLING_EDGE;
    // The moment of the fall, not of the read, so a late reader still learns when the line went
    // low.
    events[i].timestamp_ns = line.high_until;
  }
  line.events -= static_cast<int>(n);
  return static_cast<long>(n * sizeof(gpio_v2_line_event));
}

void FakeKernel::sleep_until_ns(std::uint64_t t_ns) {
  begin(Kind::kSleep, -1);
  // A time already past does not turn the clock back; the call then costs only what begin() adds.
  now_ = std::max(now_, t_ns);
}

void add_raspberry_pi(FakeKernel& kernel, bool controller_holds_cs) {
  kernel.add_chip(kPiChip, "gpiochip0", "pinctrl-bcm2711", 58);
  kernel.add_chip("/dev/gpiochip1", "gpiochip1", "raspberrypi-exp-gpio", 8);
  kernel.add_spi_device("/dev/spidev0.0");
  kernel.add_spi_device("/dev/spidev0.1");
  if (controller_holds_cs) {
    kernel.hold_line(kPiChip, 8, "spi0 CS0");
  }
}

}  // namespace epdlinux
