// The emulated panel fuzzed: arbitrary line changes, bytes, reads and pauses on a board with
// the panel model on its lines and no outputs (a wait on a sleeping panel is a report here,
// not the end of the process). Beyond what the sanitizers catch, nothing malformed may pass
// without a report:
//   - a byte the panel cannot take (chip select high, in reset, asleep, busy) raises the
//     count of exactly that report by one, and a byte it takes raises none of those;
//   - an unknown command byte raises the unknown-command count by one;
//   - every data byte it takes is accounted for: stored in a memory write, applied as a
//     command's data, counted in a too-few, stray-data or too-many report, or sent after an
//     unknown command (which was reported);
//   - every memory byte dropped outside the memory is counted in an outside-memory report;
//   - every thousandth busy read in a row of a sleeping panel is a waits-forever report;
//   - what the line observers hear never goes back in time.
//
// The input, front to back: a byte of options (bit 0: the controller keeps the red memory
// after a partial refresh), then calls, each a byte naming it (modulo the number of calls)
// and its arguments as the readers below take them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "panel/facts.h"
#include "sim/board.h"
#include "sim/command_set.h"
#include "sim/panel.h"
#include "tests/fuzz/byte_reader.h"

namespace {

using epdfuzz::ByteReader;
using epdsim::ReportKind;

// Bytes moved and busy reads per input: four whole memory writes and their busy waits,
// few enough that no input takes more than a few tens of milliseconds.
constexpr long kCallBudget = 1 << 14;
constexpr int kMaxRun = 4096;        // data bytes in one block of a value
constexpr int kMaxWaitReads = 1200;  // one busy wait: past the thousand reads of a hang
constexpr std::uint32_t kSleepingReadsToHang = 1000;
using epdsim::kReportKinds;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "panel fuzzer: %s\n", what);
  std::abort();
}

bool valid_pin(int pin) {
  return pin >= 0 && pin < epdsim::kPinCount;
}

// The panel's four lines mostly, else any pin number, on the board or off it.
int pin(ByteReader& in) {
  static constexpr int kLines[] = {PIN_CS, PIN_DC, PIN_RST, PIN_BUSY};
  const auto v = in.next<std::uint8_t>();
  return v < 0xF0 ? kLines[v % 4] : in.next<std::int8_t>();
}

// What the panel tells its observers, summed.
class Audit final : public epdsim::PanelObserver {
 public:
  long memory_bytes = 0;
  long dropped = 0;
  long applied_data = 0;

  bool wants_lines() const override { return true; }
  void line_changed(epdsim::Line, int, std::uint64_t time_ns) override { heard_at(time_ns); }
  void byte_clocked(std::uint8_t, std::uint64_t time_ns, std::uint64_t) override {
    heard_at(time_ns);
  }
  void command_applied(const epdsim::CommandRecord& c) override { applied_data += c.count; }
  void memory_written(const epdsim::MemoryWrite& w) override {
    if (w.dropped > w.bytes) {
      fail("a memory write dropped more bytes than it was sent");
    }
    memory_bytes += w.bytes;
    dropped += w.dropped;
  }

 private:
  void heard_at(std::uint64_t time_ns) {
    if (time_ns < last_ns_) {
      fail("the line observers were told of a time before the last one");
    }
    last_ns_ = time_ns;
  }
  std::uint64_t last_ns_ = 0;
};

// The reports' counts by kind. Only the last report of the list can still grow (a run of
// the same report raises its count), so the earlier ones are summed once.
class ReportTotals {
 public:
  explicit ReportTotals(const epdsim::Panel& panel) : panel_(panel) {}

  struct Counts {
    std::uint64_t by_kind[kReportKinds] = {};
    long too_few_received = 0;  // data bytes the commands cut short had received
  };

  Counts now() {
    const auto& reports = panel_.reports();
    while (reports.size() > summed_ + 1) {
      add(closed_, reports[summed_++]);
    }
    Counts counts = closed_;
    if (reports.size() > summed_) {
      add(counts, reports.back());
    }
    return counts;
  }

 private:
  static void add(Counts& counts, const epdsim::Report& r) {
    counts.by_kind[static_cast<int>(r.kind)] += r.count;
    if (r.kind == ReportKind::kTooFewData) {
      counts.too_few_received += r.received;
    }
  }

  const epdsim::Panel& panel_;
  std::size_t summed_ = 0;
  Counts closed_;
};

constexpr ReportKind kRefusals[] = {ReportKind::kNoChipSelect, ReportKind::kInReset,
                                    ReportKind::kAsleep, ReportKind::kBusy};

class Session {
 public:
  Session(ByteReader& in, epdsim::PartialModel partial)
      : in_(in),
        board_(bare()),
        panel_(board_, {.keep_frames = false, .partial = partial}),
        totals_(panel_) {
    board_.attach(&panel_);
    panel_.watch(audit_);
  }

  void step() {
    switch (in_.next<std::uint8_t>() % 10) {
      case 0: {
        const int p = pin(in_);
        write(p, in_.next<std::int8_t>());
        return;
      }
      case 1: {
        const auto channel = in_.next<std::int8_t>();
        send(channel, in_.next<std::uint8_t>());
        return;
      }
      case 2:
        framed(EPD_DC_COMMAND, in_.next<std::uint8_t>());
        return;
      case 3:
        framed(EPD_DC_DATA, in_.next<std::uint8_t>());
        return;
      case 4:
        data_run();
        return;
      case 5:
        read(pin(in_));
        return;
      case 6:
        wait_ready();
        return;
      case 7:
        board_.delay_ms(in_.next<std::uint16_t>());
        return;
      case 8:
        board_.counted_pause(in_.next<std::uint16_t>());
        return;
      default: {
        const auto channel = in_.next<std::int8_t>();
        board_.spi_setup(channel, in_.next<std::int32_t>());
        return;
      }
    }
  }

  // Ends the run: the panel finishes, which closes any command under way (a short one is
  // reported). Then every count must add up.
  void finish() {
    panel_.finish();
    const ReportTotals::Counts counts = totals_.now();
    if (counts.by_kind[static_cast<int>(ReportKind::kWaitsForever)] != hangs_) {
      fail("a thousand busy reads of a sleeping panel did not each make a report");
    }
    if (counts.by_kind[static_cast<int>(ReportKind::kOutsideMemory)] !=
        static_cast<std::uint64_t>(audit_.dropped)) {
      fail("a memory byte dropped outside the memory went unreported");
    }
    const long accounted =
        audit_.memory_bytes + audit_.applied_data + counts.too_few_received +
        static_cast<long>(counts.by_kind[static_cast<int>(ReportKind::kStrayData)] +
                          counts.by_kind[static_cast<int>(ReportKind::kTooManyData)]) +
        after_unknown_;
    if (accounted != data_taken_) {
      fail("a data byte the panel took was neither used nor reported");
    }
  }

 private:
  static epdsim::BoardSettings bare() {
    epdsim::BoardSettings settings;
    settings.panel = false;  // the model alone, attached below: no outputs, no exit
    return settings;
  }

  bool spend() { return budget_-- > 0; }

  void write(int p, int level) {
    board_.write(p, level);
    if (!valid_pin(p)) {
      return;  // off the board: nothing reaches the panel
    }
    sleeping_reads_ = 0;
    const int value = level ? 1 : 0;
    if (p == PIN_CS) {
      cs_ = value;
    } else if (p == PIN_DC) {
      dc_ = value;
    } else if (p == PIN_RST) {
      if (value == 0 && rst_ != 0) {
        after_unknown_command_ = false;  // the reset ends the command under way
      }
      rst_ = value;
    }
  }

  // Why the panel cannot take a byte now, in the order it tells them apart; nullptr when
  // it can.
  const ReportKind* refusal() const {
    if (cs_ != 0) {
      return &kRefusals[0];
    }
    if (panel_.in_reset()) {
      return &kRefusals[1];
    }
    if (panel_.asleep()) {
      return &kRefusals[2];
    }
    if (panel_.busy(board_.now_ns())) {
      return &kRefusals[3];
    }
    return nullptr;
  }

  void send(int channel, std::uint8_t byte) {
    if (!spend()) {
      return;
    }
    const ReportKind* refused = refusal();
    const ReportTotals::Counts before = totals_.now();
    board_.spi(channel, byte);
    const ReportTotals::Counts after = totals_.now();
    sleeping_reads_ = 0;
    for (ReportKind kind : kRefusals) {
      const int k = static_cast<int>(kind);
      const std::uint64_t raised = after.by_kind[k] - before.by_kind[k];
      if (raised != (refused && *refused == kind ? 1u : 0u)) {
        fail("a byte did not raise the count of the one report that says why it was refused");
      }
    }
    if (refused) {
      return;
    }
    if (dc_ == EPD_DC_DATA) {
      ++data_taken_;
      after_unknown_ += after_unknown_command_ ? 1 : 0;
      return;
    }
    after_unknown_command_ = epdsim::find_command(byte) == nullptr;
    const int unknown = static_cast<int>(ReportKind::kUnknownCommand);
    if (after_unknown_command_ && after.by_kind[unknown] != before.by_kind[unknown] + 1) {
      fail("an unknown command byte went unreported");
    }
  }

  // As the driver frames every byte: chip select up, down, data/command, the byte, up.
  void framed(int dc, std::uint8_t byte) {
    write(PIN_CS, 1);
    write(PIN_CS, 0);
    write(PIN_DC, dc);
    send(EPD_SPI_CHANNEL, byte);
    write(PIN_CS, 1);
  }

  // Data bytes of one value under one chip select, as a block transfer sends them.
  void data_run() {
    const int count = in_.next<std::uint16_t>() % (kMaxRun + 1);
    const auto value = in_.next<std::uint8_t>();
    write(PIN_CS, 0);
    write(PIN_DC, EPD_DC_DATA);
    for (int i = 0; i < count; ++i) {
      send(EPD_SPI_CHANNEL, value);
    }
    write(PIN_CS, 1);
  }

  int read(int p) {
    if (!spend()) {
      return 0;
    }
    if (p == PIN_BUSY && panel_.asleep() && ++sleeping_reads_ == kSleepingReadsToHang) {
      sleeping_reads_ = 0;
      ++hangs_;
    }
    return board_.read(p);
  }

  // As the driver's busy wait: reads until the line reads 0, here at most so many times.
  void wait_ready() {
    for (int i = 0; i < kMaxWaitReads && read(PIN_BUSY) != 0; ++i) {
    }
  }

  ByteReader& in_;
  epdsim::Board board_;
  epdsim::Panel panel_;
  Audit audit_;
  ReportTotals totals_;
  long budget_ = kCallBudget;

  // The lines as last written; -1 never.
  int cs_ = -1;
  int dc_ = -1;
  int rst_ = -1;
  std::uint32_t sleeping_reads_ = 0;
  std::uint64_t hangs_ = 0;
  bool after_unknown_command_ = false;
  long data_taken_ = 0;
  long after_unknown_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const bool keep = (in.next<std::uint8_t>() & 1) != 0;
  Session session(in, keep ? epdsim::PartialModel::kKeep : epdsim::PartialModel::kCopy);
  while (!in.empty()) {
    session.step();
  }
  session.finish();
  return 0;
}
