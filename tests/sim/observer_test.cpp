// The panel model on its own: what it tells an observer, in order, and that it needs no
// output to work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/panel.h"
#include "tests/support/panel_script.h"

namespace {

// Writes down every event but the line-level ones, one short line each.
class Recorder final : public epdsim::PanelObserver {
 public:
  // Holds the lines in the order of the calls; the test compares the whole vector, so an extra,
  // missing or misplaced event fails it.
  std::vector<std::string> seen;

  void reset_changed(bool held, std::uint64_t) override {
    seen.push_back(held ? "reset held" : "reset released");
  }
  // The count is of data bytes: C4F D05 D00 gives "command 4F with 2". A memory write such as C24
  // arrives through memory_written instead and leaves no line here.
  void command_applied(const epdsim::CommandRecord& c) override {
    seen.push_back("command " + hex(c.code) + " with " + std::to_string(c.count));
  }
  void memory_written(const epdsim::MemoryWrite& w) override {
    seen.push_back("memory " + hex(w.code) + " " + std::to_string(w.bytes) + " bytes, " +
                   std::to_string(w.dropped) + " dropped, rows " + std::to_string(w.y_low) + "-" +
                   std::to_string(w.y_high));
  }
  // The frame is null when a refresh displays nothing, as with the load that 0x91 starts, so it is
  // tested before its number is read.
  void refreshed(const epdsim::Refresh& r, const epdsim::Frame* frame) override {
    seen.push_back(std::string("refresh ") + epdsim::refresh_name(r.kind) +
                   (frame ? " frame " + std::to_string(frame->number) : " no frame"));
  }
  void reported(const epdsim::Report& r) override {
    seen.push_back(std::string("report ") + epdsim::report_name(r.kind));
  }
  // The count is the running total, not the increase: the second stray byte gives "repeated 2".
  void report_repeated(const epdsim::Report& r) override {
    seen.push_back("repeated " + std::to_string(r.count));
  }
  void finished(const epdsim::RunCounts& counts, std::uint64_t) override {
    seen.push_back("finished: " + std::to_string(counts.frames) + " frames, " +
                   std::to_string(counts.reports) + " reports");
  }

 private:
  static std::string hex(int byte) {
    // Room for two digits and the terminator; snprintf would cut a value above 0xFF to its first
    // two digits.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
  }
};

TEST(Observer, HearsEachStepOfARunInOrder) {
  epdsim::BoardSettings bare;
  bare.panel = false;  // no outputs at all: the model alone
  epdsim::Board board(bare);
  epdsim::Panel panel(board, {});
  board.attach(&panel);
  Recorder recorder;
  // Watching starts before the script runs, or the first reset would go unheard.
  panel.watch(recorder);
  // The row counter is set to 5, so both bytes of C24 land in row 5. X01 and X02 make one report
  // and one repeat, and C99 makes a second report but no command line, which is why the run
  // finishes with 2 reports.
  epdtest::Stream(board).run(
      "rst0 rst1 xms10 C11 D03 C4F D05 D00 C24 D00 D00 C22 DC7 C20 busy C22 D91 C20 busy "
      "X01 X02 C99");
  panel.finish();
  // The expected list has a single finished line, so this second call must tell the observer
  // nothing.
  panel.finish();  // once only
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{
                               "reset held",
                               "reset released",
                               "command 11 with 1",
                               "command 4F with 2",
                               "memory 24 2 bytes, 0 dropped, rows 5-5",
                               "command 22 with 1",
                               "command 20 with 0",
                               "refresh fast frame 1",
                               "command 22 with 1",
                               "command 20 with 0",
                               "refresh load no frame",
                               "report no-chip-select",
                               "repeated 2",
                               "report unknown-command",
                               "finished: 1 frames, 2 reports",
                           }));
}

}  // namespace
