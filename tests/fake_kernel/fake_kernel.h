// A Raspberry Pi's GPIO chips, SPI devices and clock as the Linux backend meets them through
// its kernel seam, for the tests and the benchmark. It answers as the kernel does (a held
// line is busy, an output takes no edge detection, an input takes no level) and keeps what
// it was asked. Deterministic: its clock moves only by a fixed cost per system call, the bit
// times of SPI transfers, poll time-outs and sleeps.
#pragma once

#include <linux/gpio.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/linux/kernel.h"

namespace epdlinux {

class FakeKernel final : public Kernel {
 public:
  static constexpr std::uint64_t kCallNs = 1000;
  // What the SPI data-in line reads: the panel never answers.
  static constexpr unsigned char kMiso = 0xFF;

  enum class Kind { kOpen, kClose, kIoctl, kPoll, kRead, kSleep };
  struct CallSeen {
    Kind kind;
    int fd;                 // -1 for open and sleep
    unsigned long request;  // ioctl only
    int timeout_ms;         // poll only
    std::string path;       // open only
    std::uint64_t time_ns;  // when the call began
  };
  struct TransferSeen {
    std::vector<unsigned char> sent;
    std::uint32_t len;
    std::uint32_t speed_hz;
    std::uint8_t bits_per_word;
  };
  struct ConfigSeen {
    unsigned offset;
    gpio_v2_line_config config;
  };
  struct SpiSettings {
    int mode = -1;
    int bits_per_word = -1;
    long speed_hz = -1;
  };

  // ---- The machine ------------------------------------------------------------------

  void add_chip(const std::string& path, const std::string& name, const std::string& label,
                unsigned lines);
  void add_spi_device(const std::string& path);
  // Someone else has the line (the SPI controller, an overlay, another program).
  void hold_line(const std::string& chip, unsigned offset, const std::string& consumer);
  // Every open of `path` fails with `error`.
  void fail_open(const std::string& path, int error);
  // Every ioctl with `request`, after the first `successes`, fails with `error`.
  void fail_ioctl(unsigned long request, int error, int successes = 0);
  // The input reads high from now until `t_ns`, then falls.
  void drive_high_until(const std::string& chip, unsigned offset, std::uint64_t t_ns);
  // Whether every call and transfer is kept (on by default; the benchmark turns it off).
  void keep_calls(bool keep) { keep_ = keep; }

  // ---- What the backend did ---------------------------------------------------------

  const std::vector<CallSeen>& calls() const { return calls_; }
  long system_calls() const { return system_calls_; }
  long ioctls(unsigned long request) const;
  const std::vector<gpio_v2_line_request>& line_requests() const { return requests_; }
  const std::vector<ConfigSeen>& line_configs() const { return configs_; }
  const std::vector<TransferSeen>& transfers() const { return transfers_; }
  const SpiSettings& spi_settings() const { return spi_; }
  // The level an output drives, or -1 for a line that drives none.
  int level(const std::string& chip, unsigned offset) const;
  // How many descriptors are open.
  int open_descriptors() const { return static_cast<int>(open_.size()); }

  // ---- The seam -------------------------------------------------------------------

  int open(const char* path, int flags) override;
  int close(int fd) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
  int poll(int fd, int timeout_ms) override;
  long read(int fd, void* buffer, std::size_t size) override;
  std::uint64_t now_ns() override { return now_; }
  void sleep_until_ns(std::uint64_t t_ns) override;

 private:
  struct Line {
    std::string holder;  // empty while free
    std::uint64_t flags = 0;
    int level = -1;  // driven level of an output
    std::uint64_t high_until = 0;
    bool fall_due = false;  // the fall at high_until has not been seen yet
    int events = 0;         // falling-edge events waiting to be read
  };
  struct Chip {
    std::string path, name, label;
    unsigned lines;
    std::map<unsigned, Line> line;
  };
  enum class What { kChip, kLine, kSpi };
  struct Open {
    What what;
    std::size_t chip = 0;
    Line* line = nullptr;
  };
  struct Failure {
    int error;
    int successes;
  };

  void begin(Kind kind, int fd, unsigned long request = 0, int timeout_ms = 0,
             const char* path = "");
  int injected(unsigned long request);
  Chip* chip_at(const std::string& path);
  Line& line_of(const std::string& chip, unsigned offset);
  int new_fd(Open open);
  int chip_ioctl(Chip& chip, unsigned long request, void* arg);
  int request_line(Chip& chip, gpio_v2_line_request& request);
  int line_ioctl(Line& line, unsigned long request, void* arg);
  int spi_ioctl(unsigned long request, void* arg);
  int transfer(const void* arg);
  void settle(Line& line);

  std::vector<Chip> chips_;
  std::vector<std::string> spi_devices_;
  std::map<std::string, int> open_failures_;
  std::unordered_map<unsigned long, Failure> ioctl_failures_;
  std::map<int, Open> open_;
  int next_fd_ = 3;
  std::uint64_t now_ = 0;
  bool keep_ = true;

  long system_calls_ = 0;
  std::unordered_map<unsigned long, long> ioctl_counts_;
  std::vector<CallSeen> calls_;
  std::vector<gpio_v2_line_request> requests_;
  std::vector<ConfigSeen> configs_;
  std::vector<TransferSeen> transfers_;
  SpiSettings spi_;
};

// A Raspberry Pi 4 as the backend finds it: its own GPIO chip at kPiChip, the firmware's
// expander chip, and spidev0.0 and 0.1. With `controller_holds_cs` the SPI controller holds
// GPIO 8 as its chip select, as a Pi is set up by default; without it GPIO 8 is free, as
// with the spi0-0cs overlay.
inline constexpr const char* kPiChip = "/dev/gpiochip0";
void add_raspberry_pi(FakeKernel& kernel, bool controller_holds_cs);

}  // namespace epdlinux
