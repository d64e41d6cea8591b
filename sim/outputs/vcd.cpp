#include "sim/outputs/vcd.h"

#include <cerrno>
#include <cstring>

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

std::unique_ptr<VcdWriter> VcdWriter::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "epd-sim: cannot write the waveform to %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<VcdWriter>(file);
}

VcdWriter::VcdWriter(std::FILE* file) : file_(file) {
  std::fputs("$version epd-sim $end\n$timescale 1 ns $end\n$scope module panel $end\n", file_);
  for (const SignalInfo& s : kSignals) {
    std::fprintf(file_, "$var wire 1 %c %s $end\n", s.id, s.name);
  }
  std::fputs("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n", file_);
  for (int i = 0; i < kSignalCount; ++i) {
    level_[i] = kSignals[i].initial;
    std::fprintf(file_, "%c%c\n", level_[i], kSignals[i].id);
  }
  std::fputs("$end\n", file_);
}

VcdWriter::~VcdWriter() {
  std::fclose(file_);
}

void VcdWriter::at(std::uint64_t time_ns) {
  if (time_ns > last_time_) {
    last_time_ = time_ns;
    std::fprintf(file_, "#%llu\n", static_cast<unsigned long long>(time_ns));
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
  std::fprintf(file_, "%c%c\n", value, kSignals[i].id);
}

void VcdWriter::line_changed(Line line, int level, std::uint64_t time_ns) {
  static constexpr Signal kSignalOf[] = {Signal::kCs, Signal::kDc, Signal::kReset, Signal::kBusy};
  change(kSignalOf[static_cast<int>(line)], level, time_ns);
}

void VcdWriter::spi(std::uint8_t byte, std::uint64_t time_ns, std::uint64_t byte_ns) {
  for (std::uint64_t bit = 0; bit < 8; ++bit) {
    const std::uint64_t edge = time_ns + bit * byte_ns / 8;
    change(Signal::kSclk, 0, edge);
    change(Signal::kMosi, (byte >> (7 - bit)) & 1, edge);
    change(Signal::kSclk, 1, time_ns + (2 * bit + 1) * byte_ns / 16);
  }
  change(Signal::kSclk, 0, time_ns + byte_ns);
}

void VcdWriter::finish(std::uint64_t time_ns) {
  at(time_ns);
  std::fflush(file_);
}

}  // namespace epdsim
