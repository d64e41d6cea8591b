#include "sim/outputs/vcd.h"

#include <iterator>
#include <string>

namespace epdsim {
namespace {

struct SignalInfo {
  char id;
  const char* name;
  char initial;  // the level before the program drives the line: x where nobody drives it
};

constexpr SignalInfo kSignals[kSignalCount] = {
    {'!', "cs", 'x'},   {'"', "dc", 'x'},   {'#', "reset", 'x'},
    {'$', "busy", '0'}, {'%', "sclk", '0'}, {'&', "mosi", '0'},
};

}  // namespace

std::unique_ptr<VcdWriter> VcdWriter::open(const std::string& path, FailedOutputs& failed) {
  auto file = failed.open(path);
  if (!file) {
    return nullptr;
  }
  return std::make_unique<VcdWriter>(std::move(file), failed);
}

VcdWriter::VcdWriter(std::unique_ptr<epdfile::OutputFile> file, FailedOutputs& failed)
    : file_(std::move(file)), failed_(failed) {
  file_->write("$version epd-sim $end\n$timescale 1 ns $end\n$scope module panel $end\n");
  for (const SignalInfo& s : kSignals) {
    file_->write("$var wire 1 ");
    file_->write(&s.id, 1);
    file_->write(std::string(" ") + s.name + " $end\n");
  }
  file_->write("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
  for (int i = 0; i < kSignalCount; ++i) {
    level_[i] = kSignals[i].initial;
    const char line[] = {level_[i], kSignals[i].id, '\n'};
    file_->write(line, sizeof line);
  }
  file_->write("$end\n");
}

void VcdWriter::check() {
  if (!file_->ok()) {
    failed_.failed(file_->path(), file_->error());
    failed_.incomplete(file_->path());
  }
}

// Changes are written by hand into a block that goes to the file whole: a run of the demo
// is some 20 MB of them.
void VcdWriter::at(std::uint64_t time_ns) {
  if (time_ns > last_time_) {
    last_time_ = time_ns;
    room(kStampBytes);
    char* p = block_.get() + used_;
    *p++ = '#';
    p = stamp_.put(p, time_ns);
    *p++ = '\n';
    used_ = static_cast<std::size_t>(p - block_.get());
  }
}

void VcdWriter::room(std::size_t bytes) {
  if (kBlockBytes - used_ < bytes) {
    file_->write(block_.get(), used_);
    used_ = 0;
    if (!file_->ok()) [[unlikely]] {
      check();
    }
  }
}

void VcdWriter::change(Signal signal, int level, std::uint64_t time_ns) {
  const auto i = static_cast<int>(signal);
  const char value = level ? '1' : '0';
  if (level_[i] == value) {
    return;
  }
  at(time_ns);
  level_[i] = value;
  room(3);
  char* p = block_.get() + used_;
  p[0] = value;
  p[1] = kSignals[i].id;
  p[2] = '\n';
  used_ += 3;
}

void VcdWriter::line_changed(Line line, int level, std::uint64_t time_ns) {
  static constexpr Signal kSignalOf[] = {Signal::kCs, Signal::kDc, Signal::kReset, Signal::kBusy};
  change(kSignalOf[static_cast<int>(line)], level, time_ns);
}

void VcdWriter::spi(std::uint8_t byte, std::uint64_t time_ns, std::uint64_t byte_ns) {
  // Bit b's falling edge is at 2b sixteenths of the byte and its rising edge at 2b + 1;
  // the byte's length seldom changes, so the sixteenths are worked out once for it.
  if (byte_ns != sixteenths_of_) {
    sixteenths_of_ = byte_ns;
    for (std::uint64_t k = 0; k < std::size(sixteenths_); ++k) {
      sixteenths_[k] = k * byte_ns / 16;
    }
  }
  for (int bit = 0; bit < 8; ++bit) {
    const std::uint64_t edge = time_ns + sixteenths_[2 * bit];
    change(Signal::kSclk, 0, edge);
    change(Signal::kMosi, (byte >> (7 - bit)) & 1, edge);
    change(Signal::kSclk, 1, time_ns + sixteenths_[2 * bit + 1]);
  }
  change(Signal::kSclk, 0, time_ns + byte_ns);
}

void VcdWriter::finish(std::uint64_t time_ns) {
  at(time_ns);
  file_->write(block_.get(), used_);
  used_ = 0;
  file_->commit();
  check();
}

}  // namespace epdsim
