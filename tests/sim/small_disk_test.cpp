// The whole demo and epd-replay on a file system of 40 KB, as a full SD card would be: a
// file that does not fit is said and left out, nothing is cut short in place, and the
// program's own output and status stay its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `commands` in a shell with a 40 KB file system mounted on $1 (private to it) as its
// folder, and $2 a folder on the real disk for what the commands say and the copy of the
// results; false when no such file system can be made here.
bool on_small_disk(const epdtest::TempDir& scratch, const std::string& commands) {
  fs::create_directories(scratch / "disk");
  fs::create_directories(scratch / "out");
  const std::string script = "mount -t tmpfs -o size=40k tmpfs \"$1\" || exit 99; cd \"$1\"; " +
                             commands + "; cp -r . \"$2\"";
  const std::string command = "unshare -rm sh -c '" + script + "' sh " +
                              (scratch / "disk").string() + " " + (scratch / "out").string() +
                              " 2>" + (scratch / "shell.err").string();
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SmallDisk, TheDemoGoesOnAndSaysWhatCouldNotBeWritten) {
  const epdtest::TempDir scratch;
  if (!on_small_disk(scratch, std::string("EPD_SIM_OUT=frames EPD_SIM_LOG=panel.log "
                                          "EPD_SIM_TRACE=run.trace ") +
                                  EPD_DEMO_PATH +
                                  " >\"$2/stdout\" 2>\"$2/stderr\"; echo $? >\"$2/status\"")) {
    GTEST_SKIP() << "no small file system can be mounted here: "
                 << read_file(scratch / "shell.err");
  }
  const fs::path out = scratch / "out";
  EXPECT_EQ(read_file(out / "status"), "0\n");
  EXPECT_EQ(read_file(out / "stdout"),
            "2.13inch epaper demo\r\nInit gpio for wiringpi\r\nNewImage:BlackImage and "
            "RedImage\r\nend\n");
  const std::string err = read_file(out / "stderr");
  EXPECT_NE(err.find("run.trace: cannot write: No space left on device"), std::string::npos) << err;
  EXPECT_NE(err.find("; incomplete: "), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out / "run.trace")) << "a trace cut short is not put in place";
  // The page lists only frames that are there, and is never empty.
  const std::string page = read_file(out / "frames" / "index.html");
  ASSERT_NE(page.find("</html>"), std::string::npos);
  std::size_t listed = 0;
  for (std::size_t at = page.find("<img src=\""); at != std::string::npos;
       at = page.find("<img src=\"", at + 1)) {
    const std::size_t begin = at + 10;
    const std::string file = page.substr(begin, page.find('"', begin) - begin);
    EXPECT_TRUE(fs::exists(out / "frames" / file)) << file;
    ++listed;
  }
  EXPECT_GT(listed, 0u);
  EXPECT_LT(listed, 18u);
}

TEST(SmallDisk, EpdReplaySaysByItsStatusThatAnOutputIsIncomplete) {
  const epdtest::TempDir scratch;
  // The trace is made on the real disk; only the replay's outputs go to the small one.
  const std::string trace = (scratch / "demo.trace").string();
  const std::string make =
      std::string("EPD_SIM_TRACE=") + trace + " " + EPD_DEMO_PATH + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  if (!on_small_disk(scratch,
                     std::string(EPD_REPLAY_PATH) + " " + trace +
                         " --out frames --vcd run.vcd 2>\"$2/stderr\"; echo $? >\"$2/status\"")) {
    GTEST_SKIP() << "no small file system can be mounted here: "
                 << read_file(scratch / "shell.err");
  }
  EXPECT_EQ(read_file(scratch / "out" / "status"), "4\n") << read_file(scratch / "out" / "stderr");
  EXPECT_NE(read_file(scratch / "out" / "stderr").find("run.vcd: cannot write"), std::string::npos);
  EXPECT_FALSE(fs::exists(scratch / "out" / "run.vcd"));
}

}  // namespace
