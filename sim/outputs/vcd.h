// The line-level waveform as a Value Change Dump in 1 ns steps: chip select, data/command,
// reset, busy, and the SPI clock and data-out lines (mode 0, most significant bit first).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/output_file.h"
#include "sim/observer.h"
#include "sim/outputs/failed_outputs.h"
#include "text/digits.h"

namespace epdsim {

enum class Signal : std::uint8_t { kCs, kDc, kReset, kBusy, kSclk, kMosi };
inline constexpr int kSignalCount = 6;

class VcdWriter final : public PanelObserver {
 public:
  // nullptr (and a line on standard error) when the file cannot be written.
  static std::unique_ptr<VcdWriter> open(const std::string& path, FailedOutputs& failed);
  // Takes the file over and writes the header.
  VcdWriter(std::unique_ptr<epdfile::OutputFile> file, FailedOutputs& failed);

  // A line takes `level` at `time_ns`; times never go back (an earlier one counts as the
  // latest already written).
  void change(Signal signal, int level, std::uint64_t time_ns);
  // One byte clocked out from `time_ns` over `byte_ns`: data set up on the falling (or
  // first) edge of each bit, sampled on the rising edge in its middle.
  void spi(std::uint8_t byte, std::uint64_t time_ns, std::uint64_t byte_ns);
  // Marks the end of the recording.
  void finish(std::uint64_t time_ns);

  bool wants_lines() const override { return true; }
  void line_changed(Line line, int level, std::uint64_t time_ns) override;
  void byte_clocked(std::uint8_t byte, std::uint64_t time_ns, std::uint64_t byte_ns) override {
    spi(byte, time_ns, byte_ns);
  }
  void finished(const RunCounts&, std::uint64_t time_ns) override { finish(time_ns); }

 private:
  void at(std::uint64_t time_ns);
  void room(std::size_t bytes);  // in the block, writing it out first when it is full
  void check();

  std::unique_ptr<epdfile::OutputFile> file_;
  FailedOutputs& failed_;
  static constexpr std::size_t kBlockBytes = epdfile::kWriteBlockBytes;
  static constexpr std::size_t kStampBytes = 2 + 20 + 20;  // "#", the time, "\n", and room
  std::unique_ptr<char[]> block_ = std::make_unique<char[]>(kBlockBytes);
  std::size_t used_ = 0;
  epdtext::RisingDecimal stamp_;
  std::uint64_t last_time_ = 0;
  char level_[kSignalCount];
  std::uint64_t sixteenths_[17] = {};  // k / 16 of a byte of sixteenths_of_ ns
  std::uint64_t sixteenths_of_ = 0;
};

}  // namespace epdsim
