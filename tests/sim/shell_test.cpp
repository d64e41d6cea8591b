// epd-replay and the emulator inside a program, used as a shell uses them: traces from
// pipes, paths that are one file, outputs that cannot be made, a closed pipe, closed
// standard streams, two runs on one folder, and runs stopped by a signal or killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/folder_lock.h"
#include "sim/board.h"
#include "sim/outputs/frames_manifest.h"
#include "tests/sim/traces.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using epdtest::read_file;

struct ShellRun {
  int status = -1;  // as the shell says it: 128 + N for a program ended by signal N
  std::string out;
  std::string err;
};

// Runs `script` with sh in `dir`, with $REPLAY naming epd-replay and $QUICK a program on the
// emulated board that runs in an instant and prints "Init gpio for wiringpi".
ShellRun shell(const fs::path& dir, const std::string& script) {
  const std::string command = "cd '" + dir.string() +
                              "' && REPLAY='" EPD_REPLAY_PATH "' QUICK='" EPD_QUICK_PATH
                              "' sh -c '" +
                              script + "' >.out 2>.err </dev/null; echo $? >.status";
  std::system(command.c_str());
  ShellRun run{std::stoi(read_file(dir / ".status")), read_file(dir / ".out"),
               read_file(dir / ".err")};
  fs::remove(dir / ".out");
  fs::remove(dir / ".err");
  fs::remove(dir / ".status");
  return run;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Every file under `dir` with its bytes.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files.emplace_back(fs::relative(entry.path(), dir).string(), read_file(entry.path()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The hidden files a run of ours writes beside its outputs, left anywhere under `dir`.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".epd-tmp.") != std::string::npos || name == epdfile::FolderLock::kFileName) {
      left.push_back(entry.path().string());
    }
  }
  return left;
}

// Whether the page lists exactly the frames in its folder.
void expect_page_lists_the_frames(const fs::path& frames) {
  std::size_t pngs = 0;
  for (const auto& entry : fs::directory_iterator(frames)) {
    const std::string name = entry.path().filename().string();
    pngs += name.ends_with(".png") && name.find("-ghosts") == std::string::npos;
  }
  EXPECT_EQ(count(read_file(frames / "index.html"), "<figure>"), pngs);
}

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    epdtest::traced_clock_run(dir / "good.trace", 3);
    epdsim::Board::instance().reset({});
    good = read_file(dir / "good.trace");
    const std::size_t middle = good.find('\n', good.size() / 2) + 1;
    std::ofstream(dir / "bad.trace")
        << good.substr(0, middle) + "12 spi 0 1g -> 00\n" + good.substr(middle);
  }

  epdtest::TempDir dir;
  std::string good;
};

// The trace is read once, so a pipe serves as well as a file; the outputs replace an
// earlier run's only when the whole trace was good.
TEST_F(ShellTest, APipedTraceReplaysAndABadOneLeavesTheEarlierOutputsAsTheyWere) {
  ASSERT_EQ(shell(dir.path(), "$REPLAY good.trace --out keep --log keep.log").status, 0);
  const auto before = contents(dir / "keep");
  const std::string log = read_file(dir / "keep.log");
  ASSERT_EQ(before.size(), 6u);  // the base map, three partial frames, the page, their list

  for (const char* how : {"cat bad.trace | $REPLAY /dev/stdin", "cat bad.trace | $REPLAY -",
                          "$REPLAY /dev/fd/3 3<bad.trace"}) {
    const ShellRun bad = shell(dir.path(), std::string(how) + " --out keep --log keep.log");
    EXPECT_EQ(bad.status, 2) << how;
    EXPECT_NE(bad.err.find("' is not a byte of two hexadecimal digits\n"), std::string::npos)
        << how << ": " << bad.err;
    EXPECT_EQ(contents(dir / "keep"), before) << how;
    EXPECT_EQ(read_file(dir / "keep.log"), log) << how;
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>()) << how;
  }
  for (const char* how : {"cat good.trace | $REPLAY /dev/stdin", "cat good.trace | $REPLAY -"}) {
    fs::remove_all(dir / "keep");
    EXPECT_EQ(shell(dir.path(), std::string(how) + " --out keep --log keep.log").status, 0);
    EXPECT_EQ(contents(dir / "keep"), before) << how;
  }
  // A file is read from where the shell left its descriptor, as a pipe would be.
  std::ofstream(dir / "after-a-line.trace") << "a line read by the shell\n" << good;
  fs::remove_all(dir / "keep");
  EXPECT_EQ(shell(dir.path(),
                  "{ read -r line; $REPLAY - --out keep --log keep.log; } "
                  "<after-a-line.trace")
                .status,
            0);
  EXPECT_EQ(contents(dir / "keep"), before);
  const ShellRun folder = shell(dir.path(), "$REPLAY keep");
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "epd-replay: keep is a folder, not a trace\n");
}

// No output goes over the trace being read, or over another output.
TEST_F(ShellTest, AnOutputOnTheTraceOrOnAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"good.trace --log good.trace", "--log good.trace is the same file as the trace good.trace"},
      {"good.trace --vcd ./good.trace",
       "--vcd ./good.trace is the same file as the trace good.trace"},
      {"good.trace --out good.trace", "--out good.trace is the same file as the trace good.trace"},
      {"good.trace --log one --vcd one", "--vcd one is the same file as --log one"},
      {"good.trace --out f --log f/001-base.png",
       "--log f/001-base.png and --out f are a folder and one of its files"},
      {"- --log /dev/stdin <good.trace", "--log /dev/stdin is the same file as the trace -"},
  };
  for (const auto& [arguments, said] : cases) {
    const ShellRun run = shell(dir.path(), std::string("$REPLAY ") + arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, "epd-replay: " + std::string(said) + "\n") << arguments;
    EXPECT_EQ(read_file(dir / "good.trace"), good) << arguments;
    EXPECT_FALSE(fs::exists(dir / "one") || fs::exists(dir / "f")) << arguments;
  }
}

// In a program the emulator cannot refuse to run: the later of two settings on one file
// is left out, said and counted; the earlier is written whole.
TEST_F(ShellTest, TheEmulatorLeavesOutTheLaterOfTwoSettingsOnOneFile) {
  const ShellRun run = shell(dir.path(),
                             "EPD_SIM_TRACE=same EPD_SIM_LOG=same EPD_SIM_VCD=same $QUICK && "
                             "EPD_SIM_OUT=dd EPD_SIM_LOG=dd/001-full.png $QUICK && $REPLAY same");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("epd-sim: EPD_SIM_LOG=same is the same file as EPD_SIM_TRACE=same: "
                         "EPD_SIM_LOG is left out\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("; incomplete: EPD_SIM_LOG=same (left out), EPD_SIM_VCD=same (left out)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("EPD_SIM_LOG=dd/001-full.png and EPD_SIM_OUT=dd are a folder and one "
                         "of its files"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file(dir / "dd" / "001-full.png").substr(1, 3), "PNG");
}

// An output that cannot be made counts like one that failed part-way.
TEST_F(ShellTest, AnOutputThatCannotBeMadeIsSaidOnceListedAndMakesTheStatusFour) {
  std::ofstream(dir / "a-file") << "x";
  const std::pair<const char*, const char*> cases[] = {
      {"--log missing/panel.log", "missing/panel.log: cannot create a file there: No such file"},
      {"--vcd missing/run.vcd", "missing/run.vcd: cannot create a file there: No such file"},
      {"--out a-file", "a-file: cannot make the frames folder"},
      {"--out a-file/frames", "a-file/frames: cannot make the frames folder"},
  };
  for (const auto& [option, said] : cases) {
    const ShellRun run = shell(dir.path(), std::string("$REPLAY good.trace ") + option);
    EXPECT_EQ(run.status, 4) << option;
    EXPECT_EQ(count(run.err, said), 1u) << option << ": " << run.err;
    const std::string path = std::string(option).substr(6);
    EXPECT_NE(run.err.find("; incomplete: " + path), std::string::npos) << run.err;
    if (path.starts_with("a-file")) {
      EXPECT_EQ(run.err.find("frames not kept"), std::string::npos) << run.err;
    }
  }
}

TEST_F(ShellTest, AnOutputInAReadOnlyPlaceIsIncompleteToo) {
  const ShellRun run = shell(dir.path(),
                             "mkdir ro && unshare -rm sh -c \"mount -t tmpfs -o ro tmpfs ro || "
                             "exit 99; $REPLAY good.trace --out ro/frames --log ro/panel.log\"");
  if (run.status == 99) {
    GTEST_SKIP() << "no read-only file system can be mounted here (as root, a folder without "
                    "write permission can still be written): "
                 << run.err;
  }
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_NE(run.err.find("ro/panel.log: cannot create a file there: Read-only file system"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("; incomplete: ro/frames, ro/panel.log"), std::string::npos) << run.err;
}

// A reader that goes away fails its output: no death by SIGPIPE, and a program's own
// SIGPIPE is left as it was (the program's standard output here goes to a file).
TEST_F(ShellTest, AReaderThatGoesAwayIsAFailedOutputNotASilentDeath) {
  const ShellRun replay = shell(dir.path(),
                                "mkfifo v t && (head -c 100 v >/dev/null &) && "
                                "$REPLAY good.trace --vcd v; echo $? >replay.status; "
                                "(head -c 100 t >/dev/null &) && EPD_SIM_TRACE=t $QUICK >demo.out");
  EXPECT_EQ(read_file(dir / "replay.status"), "4\n");
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_NE(replay.err.find("epd-sim: v: cannot write: Broken pipe\n"), std::string::npos)
      << replay.err;
  EXPECT_NE(replay.err.find("epd-sim: cannot write the trace to t: cannot write: Broken pipe\n"),
            std::string::npos)
      << replay.err;
  EXPECT_NE(replay.err.find("; incomplete: t"), std::string::npos) << replay.err;
  EXPECT_NE(read_file(dir / "demo.out").find("Init gpio for wiringpi\r\n"), std::string::npos);
}

// With standard error closed, the first file the emulator opens would be descriptor 2 and
// take its messages: the trace would no longer replay.
TEST_F(ShellTest, ClosedStandardStreamsGetNoneOfTheOutputs) {
  const ShellRun run = shell(dir.path(),
                             "EPD_SIM_TRACE=closed.trace EPD_SIM_LOG=closed.log $QUICK 2>&- >&- "
                             "<&- && $REPLAY closed.trace");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir / "closed.log").find("epd-sim:"), std::string::npos);
}

// /dev/stdout is the stream the program writes its own lines to, pipe or file: its lines
// and the trace both get there.
TEST_F(ShellTest, DevStdoutIsTheProgramsOwnStreamToAPipeAndToAFile) {
  const ShellRun run = shell(dir.path(),
                             "EPD_SIM_TRACE=/dev/stdout $QUICK | cat >piped && "
                             "EPD_SIM_TRACE=/dev/stdout $QUICK >filed && "
                             "$REPLAY good.trace --log - >log-out");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* file : {"piped", "filed"}) {
    const std::string text = read_file(dir / file);
    EXPECT_NE(text.find("Init gpio for wiringpi\r\n"), std::string::npos) << file;
    EXPECT_NE(text.find("# epd-sim trace 1\n0 setup -> 0\n"), std::string::npos) << file;
    EXPECT_NE(text.find(" write 10 1\n"), std::string::npos) << file;
  }
  EXPECT_EQ(read_file(dir / "log-out").rfind("# epd-sim command log", 0), 0u);
  EXPECT_FALSE(fs::exists(dir / "-"));
}

TEST_F(ShellTest, OurToolsSayWhenTheirStandardOutputFailed) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  const ShellRun run = shell(dir.path(), "$REPLAY --help >/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "epd-replay: cannot write standard output: No space left on device\n");
}

// One run holds a frames folder; a second one at the same time leaves it alone.
TEST_F(ShellTest, ASecondRunLeavesAFolderThatAnotherHoldsAlone) {
  fs::create_directory(dir / "held");
  std::ofstream(dir / "held" / "001-full.png") << "the first run's";
  std::ofstream(dir / "held" / epdsim::kFramesManifest) << "# the first run's\n001-full.png\n";
  {
    const epdfile::FolderLock first((dir / "held").string());
    ASSERT_TRUE(first.held());
    const ShellRun second =
        shell(dir.path(), "EPD_SIM_OUT=held $QUICK >/dev/null && $REPLAY good.trace --out held");
    EXPECT_EQ(second.status, 4);
    const std::string held = "held: held by process " + std::to_string(::getpid()) +
                             ", another run writing its frames there\n";
    EXPECT_EQ(count(second.err, held), 2u) << second.err;
    EXPECT_EQ(count(second.err,
                    "; incomplete: held (held by process " + std::to_string(::getpid()) + ")"),
              2u)
        << second.err;
    EXPECT_EQ(read_file(dir / "held" / "001-full.png"), "the first run's");
  }
  const ShellRun after = shell(dir.path(), "$REPLAY good.trace --out held");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>());
}

void own_handler(int) {}

// The emulator lives inside any program: what the program chose for a signal stays.
TEST(StopSignals, AProgramsOwnHandlersItsIgnoredSignalsAndItsSigpipeStayItsOwn) {
  struct sigaction own {};
  own.sa_handler = own_handler;
  sigemptyset(&own.sa_mask);
  ::sigaction(SIGINT, &own, nullptr);
  ::signal(SIGHUP, SIG_IGN);
  struct sigaction pipe_before {};
  ::sigaction(SIGPIPE, nullptr, &pipe_before);
  {
    epdsim::BoardSettings settings;
    settings.console = true;
    const epdsim::Board board(settings);
  }
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, own_handler);
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_DFL) << "a signal left at its default is the emulator's";
  ::sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, pipe_before.sa_handler);
}

// A program started with its own streams: a pipe for its trace, its errors to a file.
struct Child {
  pid_t pid = -1;
  int trace_in = -1;  // where its trace is written
};

Child start_replay(const fs::path& dir, const std::vector<std::string>& options) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::vector<std::string> argv = {EPD_REPLAY_PATH, "-"};
  argv.insert(argv.end(), options.begin(), options.end());
  std::vector<char*> args;
  for (std::string& a : argv) {
    args.push_back(a.data());
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  child.trace_in = fds[1];
  return child;
}

// Writes the first `bytes` of `text`; once the write is through, the replay has read all
// but what the pipe holds, so it is well into its run.
void feed(const Child& child, const std::string& text, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(child.trace_in, text.data() + done, bytes - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}

int wait_for(const Child& child) {
  ::close(child.trace_in);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return status;
}

// A stop by SIGINT, SIGTERM or SIGHUP, while the replay waits for more of its trace:
// everything it made is in place as far as it went, and nothing else is left.
TEST_F(ShellTest, AStopSignalFinishesEveryOutputAsFarAsTheRunWent) {
  epdtest::traced_clock_run(dir / "long.trace", 12);
  epdsim::Board::instance().reset({});
  const std::string trace = read_file(dir / "long.trace");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove(dir / "stderr");
    const Child child = start_replay(dir.path(), {"--out", "frames", "--log", "panel.log"});
    feed(child, trace, trace.size() / 2);
    ::kill(child.pid, signal);
    const int status = wait_for(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    const std::string said = read_file(dir / "stderr");
    const std::string name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    EXPECT_NE(said.find("; stopped by " + name + "\n"), std::string::npos) << said;
    const std::string log = read_file(dir / "panel.log");
    EXPECT_NE(log.find("; stopped by " + name + "\n"), std::string::npos);
    EXPECT_GT(count(log, "refresh"), 1u);
    expect_page_lists_the_frames(dir / "frames");
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>());
  }
}

// Killed at a random point of its trace, a run leaves its temporaries; the next run on the
// same outputs removes them and says so.
TEST_F(ShellTest, TheNextRunRemovesWhatAKilledRunLeft) {
  epdtest::traced_clock_run(dir / "long.trace", 12);
  epdsim::Board::instance().reset({});
  const std::string trace = read_file(dir / "long.trace");
  std::mt19937 random(std::random_device{}());
  const std::size_t at = std::uniform_int_distribution<std::size_t>(1 << 17, trace.size())(random);
  const Child child = start_replay(dir.path(), {"--out", "frames", "--log", "panel.log"});
  feed(child, trace, at);
  ::kill(child.pid, SIGKILL);
  wait_for(child);
  ASSERT_FALSE(temporaries(dir.path()).empty()) << "killed at byte " << at;

  const ShellRun next = shell(dir.path(), "$REPLAY long.trace --out frames --log panel.log");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find(", left by process " + std::to_string(child.pid) +
                          ", which ended without finishing\n"),
            std::string::npos)
      << next.err;
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>()) << "killed at byte " << at;
  expect_page_lists_the_frames(dir / "frames");
}

}  // namespace
