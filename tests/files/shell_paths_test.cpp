// What a program of ours makes of the paths and bytes a shell hands it: streams named as
// paths, two paths that are one file, text made safe to print, and the temporaries a killed
// run left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/path_clash.h"
#include "files/printable.h"
#include "files/streams.h"
#include "files/temporaries.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using epdfile::PathUse;

// Checks what is made of paths and bytes that come from a command line. Named streams and
// printable text are compared with tables of inputs and results. Path clashes are tried on real
// links, folders and a pipe, because two different names can lead to one file. The last test
// plants temporaries named for an ended and for a running process, and looks at which of them are
// removed.
TEST(NamedStream, StandardStreamsAndDescriptorsByTheirPaths) {
  // Just the process's own descriptors count: /proc/1/fd/1 belongs to another process, and a
  // missing number or trailing characters give -1. "./-" is the way to name a file called "-".
  const std::pair<const char*, int> cases[] = {
      {"-", 1},          {"/dev/stdout", 1}, {"/dev/stderr", 2},
      {"/dev/stdin", 0}, {"/dev/fd/7", 7},   {"/proc/self/fd/12", 12},
      {"/dev/fd/", -1},  {"/dev/fd/1x", -1}, {"/proc/1/fd/1", -1},
      {"stdout", -1},    {"./-", -1},        {"", -1}};
  for (const auto& [path, fd] : cases) {
    EXPECT_EQ(epdfile::named_stream(path), fd) << path;
  }
}

TEST(Printable, ControlsAndBrokenUtf8AreShownAsHexAndTheRestIsKept) {
  // Well-formed characters pass unchanged; otherwise each byte becomes its own \xNN. A hex escape
  // in C++ takes in as many hex digits as follow it, so the literal with U+009B is split before
  // "1m", or the 1 would become part of the escape.
  const std::pair<const char*, const char*> cases[] = {
      {"plain text", "plain text"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"tab\tand\r\n", "tab\\x09and\\x0D\\x0A"},
      {"\x7F", "\\x7F"},
      {"\xB2\xC0\xFF", "\\xB2\\xC0\\xFF"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x99\x82", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x99\x82"},
      {"\xC2\x9B"
       "1m",
       "\\xC2\\x9B1m"},                            // U+009B, the C1 control sequence introducer
      {"\xC0\xAF", "\\xC0\\xAF"},                  // an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},         // a surrogate
      {"\xE2\x80", "\\xE2\\x80"},                  // cut short
      {"\xEF\xBB\xBF# epd", "\xEF\xBB\xBF# epd"},  // the byte-order mark is a character
  };
  for (const auto& [text, shown] : cases) {
    // The message prints the expected form, not the raw text, which would send control bytes to
    // the terminal.
    EXPECT_EQ(epdfile::printable(text), shown) << shown;
  }
}

// The stream closes at the end of its statement, so the file is complete on return. The name may
// lead into a subfolder, which must already exist.
fs::path file(const epdtest::TempDir& dir, const std::string& name, const char* text = "x") {
  std::ofstream(dir / name) << text;
  return dir / name;
}

// Says which names in an output folder belong to the run; another file may be written in that
// folder without a clash.
bool is_frame(std::string_view name) {
  return name.ends_with(".png");
}

TEST(RunPaths, AnOutputOnAnInputOrOnAnotherOutputClashes) {
  const epdtest::TempDir dir;
  const fs::path trace = file(dir, "run.trace");
  // A hard link has no target path to resolve: just the identity of the file shows that both names
  // are one.
  fs::create_hard_link(trace, dir / "hard.trace");
  fs::create_symlink("run.trace", dir / "soft.trace");
  fs::create_directory(dir / "frames");
  struct Case {
    const char* what;
    std::string first;
    PathUse first_use;
    std::string second;
    PathUse second_use;
    bool clashes;
    bool in_folder;
  };
  const std::string t = trace.string();
  const std::string f = (dir / "frames").string();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int pipe_end = fds[1];
  // The two new files do not exist, so their paths alone must give them away. /dev/null may be
  // written twice, since nothing written there can be overwritten. A clash within a folder depends
  // on the name: 001-full.png passes is_frame, panel.log does not.
  const Case cases[] = {
      {"the same path", t, PathUse::kRead, t, PathUse::kWrite, true, false},
      {"a hard link", t, PathUse::kRead, (dir / "hard.trace").string(), PathUse::kWrite, true,
       false},
      {"a symbolic link", t, PathUse::kRead, (dir / "soft.trace").string(), PathUse::kWrite, true,
       false},
      {"dots", t, PathUse::kRead, (dir / "frames" / ".." / "run.trace").string(), PathUse::kWrite,
       true, false},
      {"two new files", (dir / "new").string(), PathUse::kWrite, (dir / "new").string(),
       PathUse::kWrite, true, false},
      {"two reads", t, PathUse::kRead, t, PathUse::kRead, false, false},
      {"two files", t, PathUse::kRead, (dir / "log").string(), PathUse::kWrite, false, false},
      {"a frame of the folder", f, PathUse::kFolder, f + "/001-full.png", PathUse::kWrite, true,
       true},
      {"another file in the folder", f, PathUse::kFolder, f + "/panel.log", PathUse::kWrite, false,
       false},
      {"a folder on a file", t, PathUse::kRead, t, PathUse::kFolder, true, false},
      {"/dev/null twice", "/dev/null", PathUse::kWrite, "/dev/null", PathUse::kWrite, false, false},
      {"one pipe by two names", "/dev/fd/" + std::to_string(pipe_end), PathUse::kWrite,
       "/proc/self/fd/" + std::to_string(pipe_end), PathUse::kWrite, true, false},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, since added paths are remembered and would clash with those of
    // the next case.
    epdfile::RunPaths paths;
    // A folder comes with the test for its own names; the other uses pass a null pointer.
    const auto owns = [&](PathUse use) { return use == PathUse::kFolder ? is_frame : nullptr; };
    // The first path has nothing to clash with, so a clash here is an error in any case of the
    // table.
    EXPECT_FALSE(paths.add("first", c.first, c.first_use, owns(c.first_use))) << c.what;
    const epdfile::Clash clash = paths.add("second", c.second, c.second_use, owns(c.second_use));
    EXPECT_EQ(static_cast<bool>(clash), c.clashes) << c.what;
    if (clash) {
      EXPECT_EQ(clash.with, "first") << c.what;
      EXPECT_EQ(clash.in_folder, c.in_folder) << c.what;
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

// A process that has ended, by its number.
long ended_process() {
  // The child leaves through _exit, so it neither runs the test program's exit handlers nor
  // flushes copies of its buffers. The wait matters too: until it is reaped, an ended child still
  // occupies its process number.
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(LeftTemporaries, ThoseOfAnEndedRunOfOursGoAndNothingElse) {
  const epdtest::TempDir dir;
  const std::string dead = std::to_string(ended_process());
  // The parent of the test process serves as the run still going; its number differs from the
  // test's own.
  const std::string alive = std::to_string(::getppid());
  file(dir, ".trace.epd-tmp." + dead + ".Ab12Cd");
  file(dir, ".panel.log.epd-tmp." + dead + ".Zz99Yy");
  // A temporary can be a folder too, and with a frame inside it a plain rmdir would not be enough.
  fs::create_directory(dir / (".frames.epd-tmp." + dead + ".Qq11Ww"));
  file(dir, ".frames.epd-tmp." + dead + ".Qq11Ww/001-full.png");
  file(dir, ".trace.epd-tmp." + alive + ".Ab12Cd");  // a run still going
  file(dir, ".trace.XXX" + dead + ".Ab12Cd");        // not ours
  file(dir, "trace");

  testing::internal::CaptureStderr();
  // Limited to one target's name: the temporaries for panel.log and frames come from the same
  // ended process, yet must survive this call.
  const auto traces = epdfile::remove_left_temporaries(dir.path().string(), "trace", "test");
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].pid, std::stol(dead));
  const auto all = epdfile::remove_left_temporaries(dir.path().string(), "", "test");
  const std::string said = testing::internal::GetCapturedStderr();
  // The first call has already taken the one for trace, which leaves the panel.log file and the
  // frames folder.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(dir.files(),
            (std::vector<std::string>{".trace.XXX" + dead + ".Ab12Cd",
                                      ".trace.epd-tmp." + alive + ".Ab12Cd", "trace"}));
  EXPECT_NE(said.find("test: removed " + (dir / (".trace.epd-tmp." + dead + ".Ab12Cd")).string() +
                      ", left by process " + dead + ", which ended without finishing\n"),
            std::string::npos)
      << said;
}

}  // namespace
