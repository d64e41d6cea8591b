// The GPIO chip that carries the panel's lines: found by its label (or as a setting names
// it), asked who holds a line, and asked for line requests.
#pragma once

#include <linux/gpio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "board/linux/descriptor.h"
#include "board/linux/diagnostics.h"

namespace epdlinux {

// The labels the kernel gives the Raspberry Pi's own GPIO chips: the Pi 5's, the Pi 4's
// (and the 400's and CM4's), and the earlier boards'. Tried in this order.
inline constexpr const char* kPiChipLabels[] = {"pinctrl-rp1", "pinctrl-bcm2711",
                                                "pinctrl-bcm2835"};
// How many /dev/gpiochipN are looked at for a label.
inline constexpr int kChipsProbed = 32;

class GpioChip {
 public:
  // With an empty `setting`, the first chip that carries one of kPiChipLabels; else the chip
  // at the path the setting gives, or the chip whose name or label it is. Nothing, with one
  // line on `diagnostics`, when there is none.
  static std::optional<GpioChip> find(Kernel& kernel, const std::string& setting,
                                      Diagnostics& diagnostics);

  const std::string& path() const { return path_; }
  const std::string& label() const { return label_; }

  // The kernel's view of the line at `offset` into `info`: 0, or -errno.
  int line_info(unsigned offset, gpio_v2_line_info& info) const;
  // A request of the one line at `offset`; an output starts at `level`. The request's
  // descriptor, or -errno.
  int request_line(unsigned offset, std::uint64_t flags, int level) const;

 private:
  GpioChip(Descriptor fd, std::string path, std::string label)
      : fd_(std::move(fd)), path_(std::move(path)), label_(std::move(label)) {}

  Descriptor fd_;
  std::string path_;
  std::string label_;
};

// The configuration of one line: its flags and, for an output, the level it drives.
gpio_v2_line_config line_config(std::uint64_t flags, int level);

}  // namespace epdlinux
