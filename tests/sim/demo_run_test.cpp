// The whole demo program on the emulated panel: whatever stages it has, it makes no report,
// leaves a frame for every displaying refresh, and its output is its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo.h"
#include "panel/facts.h"
#include "sim/frame.h"
#include "sim/panel.h"
#include "tests/support/panel_stream.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string run_demo(const epdsim::BoardSettings& settings, int& status) {
  epdsim::Board::instance().reset(settings);
  testing::internal::CaptureStdout();
  status = demo_main();
  return testing::internal::GetCapturedStdout();
}

// Refreshes that display, counted from what the program sent: every 0x20 whose last
// update control byte has the display bit.
int displaying_triggers(const std::vector<epdsim::Event>& events) {
  int count = 0;
  std::uint8_t control = 0;
  for (const epdtest::Command& c : epdtest::commands(events)) {
    if (c.command == EPD_CMD_UPDATE_CONTROL && !c.data.empty()) {
      control = c.data[0];
    } else if (c.command == EPD_CMD_MASTER_ACTIVATION && (control & 0x04)) {
      ++count;
    }
  }
  return count;
}

TEST(DemoRun, MakesNoReportAndLeavesAFrameForEveryRefresh) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  epdsim::BoardSettings bare;
  bare.panel = false;
  int bare_status = -1;
  const std::string bare_output = run_demo(bare, bare_status);

  epdsim::BoardSettings settings;
  settings.record_events = true;
  settings.keep_frames = true;
  settings.out_dir = (dir / "frames").string();
  settings.log_path = (dir / "panel.log").string();
  settings.vcd_path = (dir / "run.vcd").string();
  int status = -1;
  const std::string output = run_demo(settings, status);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(status, bare_status);
  EXPECT_EQ(output, bare_output) << "the emulator must not touch standard output";
  epdsim::Panel& panel = *epdsim::Board::instance().panel();
  for (const epdsim::Report& r : panel.reports()) {
    ADD_FAILURE() << epdsim::describe(r);
  }
  const int triggers = displaying_triggers(epdsim::Board::instance().events());
  EXPECT_GE(triggers, 2);
  ASSERT_EQ(static_cast<int>(panel.frames().size()), triggers);
  for (const epdsim::Frame& f : panel.frames()) {
    EXPECT_TRUE(fs::exists(dir / "frames" / epdsim::frame_file_name(f)));
  }
  EXPECT_EQ(panel.frames().back().picture, epdsim::Picture()) << "the closing stage is white";
  EXPECT_TRUE(panel.asleep());
  const std::string last_file = epdsim::frame_file_name(panel.frames().back());

  epdsim::Board::instance().reset({});  // finishes the page, the log and the waveform
  std::ifstream page(dir / "frames" / "index.html");
  std::stringstream text;
  text << page.rdbuf();
  EXPECT_NE(text.str().find("<img src=\"" + last_file + "\""), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "panel.log"));
  EXPECT_TRUE(fs::exists(dir / "run.vcd"));
}

}  // namespace
