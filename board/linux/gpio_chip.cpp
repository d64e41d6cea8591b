/*
 * Finds and opens a GPIO chip, then asks the kernel about its lines. A setting with a slash is
 * opened as a path; any other is matched against the chips probed by number, an empty one against
 * the Pi's labels. The open descriptor moves from OpenChip into the GpioChip, which uses it for
 * the later line calls. A failed search is told on the diagnostics, while the line calls just
 * return -errno.
 */
#include "board/linux/gpio_chip.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "board/linux/fixes.h"
#include "board/linux/settings.h"
#include "board/linux/wiring.h"

namespace epdlinux {
namespace {

struct OpenChip {
  Descriptor fd;
  std::string path;
  gpiochip_info info{};
};

std::string chip_path(int number) {
  return "/dev/gpiochip" + std::to_string(number);
}

// The chip at `path` with what the kernel says of it, or -errno.
int open_chip(Kernel& kernel, const std::string& path, OpenChip& chip) {
  const int fd = kernel.open(path.c_str(), O_RDWR);
  if (fd < 0) {
    return fd;
  }
  // Owned before the information is asked for, so a failed query still closes it. Callers also use
  // chip.fd.valid() to tell a failed open from a failed query.
  chip.fd = Descriptor(kernel, fd);
  chip.path = path;
  return kernel.ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &chip.info);
}

bool is_pi_label(const gpiochip_info& info) {
  return std::any_of(std::begin(kPiChipLabels), std::end(kPiChipLabels),
                     [&](const char* label) { return std::strcmp(info.label, label) == 0; });
}

// "a, b or c"
std::string pi_labels() {
  std::string out;
  const std::size_t count = std::size(kPiChipLabels);
  for (std::size_t i = 0; i < count; ++i) {
    // With three labels the separators are nothing, then a comma, then " or ", because i + 1
    // reaches the count of 3 on the last one.
    out += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(kPiChipLabels[i]);
  }
  return out;
}

// What probing the chips met: the chips that opened, and the first refusal to open one.
struct Probe {
  std::vector<OpenChip> chips;
  std::string refused_path;
  int refused_error = 0;
};

// Tries numbers 0 to 31 without stopping at a gap, and holds every chip that answers open until
// the probe is destroyed.
Probe probe_chips(Kernel& kernel) {
  Probe probe;
  for (int n = 0; n < kChipsProbed; ++n) {
    OpenChip chip;
    const int r = open_chip(kernel, chip_path(n), chip);
    if (r >= 0) {
      probe.chips.push_back(std::move(chip));
    } else if (!chip.fd.valid() && r != -ENOENT && probe.refused_error == 0) {
      probe.refused_path = chip_path(n);
      probe.refused_error = -r;
    }
  }
  return probe;
}

// The first match in probe order, so the one with the lowest number, is moved out. The other chips
// stay in the probe and are closed with it.
template <typename Match>
std::optional<OpenChip> take_first(Probe& probe, Match match) {
  for (OpenChip& chip : probe.chips) {
    if (match(chip.info)) {
      return std::move(chip);
    }
  }
  return std::nullopt;
}

std::optional<OpenChip> find_by_path(Kernel& kernel, const std::string& path,
                                     Diagnostics& diagnostics) {
  OpenChip chip;
  if (const int r = open_chip(kernel, path, chip); r < 0) {
    diagnostics.failure(chip.fd.valid() ? "read the chip information of" : "open", path, -r,
                        chip_fix(-r));
    return std::nullopt;
  }
  return chip;
}

// The chip a name or label names, or the Pi's own; reported when none matches.
std::optional<OpenChip> find_by_label(Kernel& kernel, const std::string& setting,
                                      Diagnostics& diagnostics) {
  Probe probe = probe_chips(kernel);
  std::optional<OpenChip> chip =
      setting.empty() ? take_first(probe, is_pi_label) : take_first(probe, [&](auto& info) {
        return setting == info.name || setting == info.label;
      });
  if (chip) {
    return chip;
  }
  // The refused chip may be the one that was sought, so the refusal is told ahead of "not found";
  // otherwise a missing permission would look like a missing chip.
  if (probe.refused_error != 0) {
    diagnostics.failure("open", probe.refused_path, probe.refused_error,
                        chip_fix(probe.refused_error));
  } else if (setting.empty()) {
    diagnostics.failure("no GPIO chip labelled " + pi_labels() +
                        " among /dev/gpiochip*: is this a Raspberry Pi? Name the chip with " +
                        kChipVariable + " (a path such as /dev/gpiochip0, or its label)");
  } else {
    diagnostics.failure(std::string("no GPIO chip named or labelled ") + setting +
                        " among /dev/gpiochip*: check " + kChipVariable);
  }
  return std::nullopt;
}

}  // namespace

std::optional<GpioChip> GpioChip::find(Kernel& kernel, const std::string& setting,
                                       Diagnostics& diagnostics) {
  // "/dev/gpiochip4" has a slash and is opened directly, while "gpiochip4" is looked for among the
  // names and labels of the probed chips.
  std::optional<OpenChip> chip = setting.find('/') != std::string::npos
                                     ? find_by_path(kernel, setting, diagnostics)
                                     : find_by_label(kernel, setting, diagnostics);
  if (!chip) {
    return std::nullopt;
  }
  return GpioChip(std::move(chip->fd), chip->path, chip->info.label);
}

int GpioChip::line_info(unsigned offset, gpio_v2_line_info& info) const {
  // Zeroed first because the v2 interface rejects a structure whose padding is not zero; only the
  // offset goes in.
  info = {};
  info.offset = offset;
  return fd_.kernel().ioctl(fd_.get(), GPIO_V2_GET_LINEINFO_IOCTL, &info);
}

int GpioChip::request_line(unsigned offset, std::uint64_t flags, int level) const {
  gpio_v2_line_request request{};
  request.offsets[0] = offset;
  request.num_lines = 1;
  // One byte less than the field, so the zero that ends the name survives from the cleared
  // request.
  std::strncpy(request.consumer, kConsumer, sizeof request.consumer - 1);
  request.config = line_config(flags, level);
  const int r = fd_.kernel().ioctl(fd_.get(), GPIO_V2_GET_LINE_IOCTL, &request);
  // The ioctl's own result only tells success; the new descriptor comes back in request.fd, and
  // the caller has to close it.
  return r < 0 ? r : request.fd;
}

gpio_v2_line_config line_config(std::uint64_t flags, int level) {
  gpio_v2_line_config config{};
  config.flags = flags;
  // An input gets no attribute and its level is ignored. For an output any non-zero level counts
  // as high: level 5 gives values 1 under mask 1.
  if (flags & GPIO_V2_LINE_FLAG_OUTPUT) {
    config.num_attrs = 1;
    config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    config.attrs[0].attr.values = level ? 1 : 0;
    config.attrs[0].mask = 1;  // the request's first and only line
  }
  return config;
}

}  // namespace epdlinux
