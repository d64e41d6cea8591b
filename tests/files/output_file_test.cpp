// The one way our programs write files: replaced whole or not at all, links followed,
// devices, FIFOs and named streams written in place, "-" as standard output, every failure
// kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "files/output_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using epdfile::Dash;
using epdfile::OutputFile;

// Writes through write_whole_file and OutputFile to real files, links, FIFOs, pipes and folders,
// then reads back the content, the mode bits and the directory listing. The listing matters as
// much as the content, since a leftover temporary shows up there. Tests on ReplacingOutputFile run
// once for each Replace value, the others with the default. Several tests change state of the
// whole process (umask, working directory, standard output, the write function) and must put it
// back, because later tests in the same process share it.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask drops the file-type bits of st_mode and keeps the permission, set-id and sticky bits.
// The struct starts zeroed, so a path that cannot be examined gives 0 and fails the comparison
// with the expected mode.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Writes fail once this many bytes have gone out, as on a full disk.
long bytes_left = 0;
// Clips each write to the room that is left, so the call that fills the disk is a short write and
// the next one fails with ENOSPC. With 10 bytes of room and a larger block, the first call returns
// 10 and the second -1.
long full_disk_write(int fd, const void* data, std::size_t size) {
  if (bytes_left <= 0) {
    errno = ENOSPC;
    return -1;
  }
  const long n = ::write(fd, data, std::min<std::size_t>(size, bytes_left));
  bytes_left -= n;
  return n;
}

// Puts full_disk_write in place for its own lifetime. The count lives in the global bytes_left, so
// two of these must not overlap: the inner one would hand back the function but not the outer
// one's count.
class FullDisk {
 public:
  // The old function is kept from the same call that installs the new one, so no output may be
  // written between that and the line that sets the room.
  explicit FullDisk(long room) : previous_(epdfile::set_write_function(full_disk_write)) {
    bytes_left = room;
  }
  ~FullDisk() { epdfile::set_write_function(previous_); }

 private:
  epdfile::WriteFunction previous_;
};

// Renamed over or swapped in, an old file is replaced the same way.
class ReplacingOutputFile : public testing::TestWithParam<epdfile::Replace> {};

// The lambda gives each instance a readable suffix; GoogleTest wants these to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OutputFile, ReplacingOutputFile,
                         testing::Values(epdfile::Replace::kRenameOver, epdfile::Replace::kSwap),
                         [](const testing::TestParamInfo<epdfile::Replace>& info) {
                           return info.param == epdfile::Replace::kSwap ? "Swapped" : "RenamedOver";
                         });

TEST_P(ReplacingOutputFile, ANewFileFollowsTheUmaskAndAnOldOneKeepsItsMode) {
  const epdtest::TempDir dir;
  // The umask belongs to the process, so it is narrowed just around the one call that creates the
  // file and restored before anything is checked.
  const mode_t old_mask = ::umask(027);
  EXPECT_EQ(epdfile::write_whole_file((dir / "new").string(), "abc", 3, Dash::kIsAFile, GetParam()),
            "");
  ::umask(old_mask);
  EXPECT_EQ(read_file(dir / "new"), "abc");
  // A plain new file asks for 0666, and 0666 with the bits of 027 cleared is 0640.
  EXPECT_EQ(mode_of(dir / "new"), 0640u);

  // The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so
  // the text is in the file before the next line runs.
  std::ofstream(dir / "old") << "before";
  ::chmod((dir / "old").c_str(), 0604);
  EXPECT_EQ(
      epdfile::write_whole_file((dir / "old").string(), "after", 5, Dash::kIsAFile, GetParam()),
      "");
  EXPECT_EQ(read_file(dir / "old"), "after");
  // 0604 is a mode that a file newly created under a common umask such as 022 would not have (that
  // gives 0644), so the old mode must have been carried over to the replacement.
  EXPECT_EQ(mode_of(dir / "old"), 0604u);
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"new", "old"})) << "no temporary file left";
}

// A reader that holds the old file open keeps reading the old file whole.
TEST_P(ReplacingOutputFile, AReaderOfTheOldFileKeepsIt) {
  const epdtest::TempDir dir;
  std::ofstream(dir / "trace") << "the old run";
  // Opened before the replacement, so the stream stays bound to the old inode whatever the name
  // refers to later.
  std::ifstream reader(dir / "trace", std::ios::binary);
  EXPECT_EQ(epdfile::write_whole_file((dir / "trace").string(), "the new run", 11, Dash::kIsAFile,
                                      GetParam()),
            "");
  // Both texts are 11 bytes long, so it is the content that tells a replaced file from one
  // overwritten in place: the latter would show this reader the new run.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "the old run");
  EXPECT_EQ(read_file(dir / "trace"), "the new run");
}

// Should the target become a folder while the file is written, the folder stays where it
// is, untouched, and the commit fails.
TEST_P(ReplacingOutputFile, ATargetThatBecameAFolderIsLeftAlone) {
  const epdtest::TempDir dir;
  std::ofstream(dir / "demo.vcd") << "old";
  // The output is opened while the target is still an ordinary file; the change to a folder comes
  // after the write, so commit is the step that meets it.
  OutputFile out((dir / "demo.vcd").string(), Dash::kIsAFile, GetParam());
  out.write("new");
  fs::remove(dir / "demo.vcd");
  fs::create_directory(dir / "demo.vcd");
  // A file inside tells the original folder from one that was moved away and made again.
  std::ofstream(dir / "demo.vcd" / "inside") << "kept";
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "cannot put the file in place: Is a directory");
  EXPECT_EQ(read_file(dir / "demo.vcd" / "inside"), "kept");
  // The output object is still alive here, so the failed commit itself must already have left no
  // temporary behind.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"demo.vcd"}));
}

TEST(OutputFile, AFailedWriteLeavesTheOldFileAndNothingElse) {
  const epdtest::TempDir dir;
  std::ofstream(dir / "kept") << "the old picture";
  {
    // Declared before the output, so it is destroyed after it: the output's clean-up still runs
    // with the full disk in place.
    const FullDisk disk(10);
    OutputFile out((dir / "kept").string());
    out.write(std::string(epdfile::kWriteBlockBytes, 'x'));  // a whole block goes out at once
    // The failure is known right after the write, and a later commit must report it too rather
    // than put a cut-off file in place.
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "cannot write: No space left on device");
    EXPECT_FALSE(out.commit());
  }
  // Checked after the scope has closed, so the destructor's work is covered as well.
  EXPECT_EQ(read_file(dir / "kept"), "the old picture");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"kept"}));
}

TEST(OutputFile, SmallAndLargeWritesKeepTheirOrder) {
  const epdtest::TempDir dir;
  std::string expected;
  {
    OutputFile out((dir / "mixed").string());
    // Buffered, written out as a block of its own, and buffered again across block edges.
    constexpr std::size_t kBlock = epdfile::kWriteBlockBytes;
    // The half block and the three thirds near the end come to about one and a half blocks, so
    // pieces smaller than a block also run across an edge.
    for (std::size_t size :
         {std::size_t{5}, kBlock * 5 / 8, std::size_t{3}, kBlock + 7, std::size_t{1},
          kBlock / 2 + 1, std::size_t{2}, kBlock / 3, kBlock / 3, kBlock / 3}) {
      // The letter follows from the offset at which the part starts: the first part is at 0 and
      // uses 'a', the second at 5 and uses 'f'. Parts written in the wrong order therefore show up
      // in the comparison.
      const std::string part(size, static_cast<char>('a' + expected.size() % 26));
      out.write(part);
      expected += part;
    }
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(read_file(dir / "mixed"), expected);
}

TEST(OutputFile, AnOutputNeverCommittedLeavesTheTargetAsItWas) {
  const epdtest::TempDir dir;
  std::ofstream(dir / "kept") << "old";
  {
    OutputFile out((dir / "kept").string());
    // Nothing commits this text, so the destructor at the end of the scope has to discard it.
    out.write("half a picture");
  }
  EXPECT_EQ(read_file(dir / "kept"), "old");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"kept"}));
}

TEST(OutputFile, ALinkIsFollowedAndItsTargetReplaced) {
  const epdtest::TempDir dir;
  fs::create_directory(dir / "real");
  std::ofstream(dir / "real" / "picture.png") << "old";
  // A relative link is resolved from the folder that holds the link, not from the working
  // directory, so this one leads to real/picture.png inside the temporary directory.
  fs::create_symlink("real/picture.png", dir / "link.png");
  // Its target does not exist yet; writing through the link must create real/new.png and leave the
  // link itself alone.
  fs::create_symlink("real/new.png", dir / "dangling.png");
  EXPECT_EQ(epdfile::write_whole_file((dir / "link.png").string(), "new", 3), "");
  EXPECT_EQ(epdfile::write_whole_file((dir / "dangling.png").string(), "made", 4), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.png"));
  EXPECT_EQ(read_file(dir / "real" / "picture.png"), "new");
  EXPECT_EQ(read_file(dir / "real" / "new.png"), "made");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"dangling.png", "link.png", "real"}));
}

TEST(OutputFile, AFifoIsWrittenInPlaceAsAStream) {
  const epdtest::TempDir dir;
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits until somebody opens it for reading, so the reader needs a
  // thread of its own. Without the async policy the read could be put off until get(), and the
  // write before it would never return. The reader ends when the writer closes.
  auto reader = std::async(std::launch::async, [&] { return read_file(fifo); });
  EXPECT_EQ(epdfile::write_whole_file(fifo.string(), "streamed", 8), "");
  EXPECT_EQ(reader.get(), "streamed");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"pipe"}));
}

TEST(OutputFile, DashIsStandardOutputUnlessTheProgramSaysItIsAFile) {
  const epdtest::TempDir dir;
  const fs::path old_dir = fs::current_path();
  // With the temporary directory as working directory, the file named "-" further down is created
  // there.
  fs::current_path(dir.path());
  testing::internal::CaptureStdout();
  EXPECT_EQ(epdfile::write_whole_file("-", "to stdout", 9), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout");
  EXPECT_EQ(epdfile::write_whole_file("-", "a file", 6, Dash::kIsAFile), "");
  EXPECT_EQ(read_file(dir / "-"), "a file");
  // Restored before the temporary directory is removed, or later tests would run in a folder that
  // no longer exists.
  fs::current_path(old_dir);
}

// /dev/stdout and /proc/self/fd/N name the stream already open: a pipe is not a path to
// resolve, and a file that standard output writes into is written on, not replaced.
TEST(OutputFile, AStreamNamedByItsPathIsWrittenInPlace) {
  const epdtest::TempDir dir;
  // A second descriptor for the real standard output, needed to put it back after dup2 has
  // replaced it.
  const int kept = ::dup(STDOUT_FILENO);
  std::ofstream(dir / "console") << "";
  // With O_APPEND each write lands at the end of the file, whichever descriptor it comes through.
  const int file = ::open((dir / "console").c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::dup2(file, STDOUT_FILENO), STDOUT_FILENO);
  ::close(file);
  // Standard output may hold this line in its buffer. The order expected at the end holds only if
  // it goes out before the bytes written straight to the stream.
  std::printf("the program's line\n");
  EXPECT_EQ(epdfile::write_whole_file("/dev/stdout", "ours\n", 5), "");
  // Empties stdio's buffer while descriptor 1 still refers to the console file; later the text
  // would go to the real output.
  std::fflush(stdout);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string name = "/proc/self/fd/" + std::to_string(fds[1]);
  // Five bytes fit in the pipe's buffer, so the write finishes although nobody is reading yet.
  EXPECT_EQ(epdfile::write_whole_file(name, "piped", 5), "");
  ::close(fds[1]);
  // Eight zeroed bytes for five that are read: the rest ends the string for the comparison below.
  char got[8] = {};
  EXPECT_EQ(::read(fds[0], got, sizeof got), 5);
  ::close(fds[0]);
  ::dup2(kept, STDOUT_FILENO);
  ::close(kept);
  EXPECT_EQ(std::string(got), "piped");
  EXPECT_EQ(read_file(dir / "console"), "the program's line\nours\n");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"console"}));
}

// A reader that went away is a failed write; the program's SIGPIPE stays as it was and
// none is left pending.
TEST(OutputFile, AClosedPipeIsAFailedWriteAndNoSignal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  // The pipe has no reader any more, so a write to it raises SIGPIPE, whose default action ends
  // the process, and fails with EPIPE.
  OutputFile out("/dev/fd/" + std::to_string(fds[1]));
  const std::string block(epdfile::kWriteBlockBytes, 'x');
  out.write(block.data(), block.size());
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "cannot write: Broken pipe");
  ::close(fds[1]);
  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was blocked during the write and not consumed would still be pending here, and
  // would strike once it was unblocked.
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

// A program started from ours gets none of our files: every temporary is close-on-exec,
// and its name says whose it is.
TEST(OutputFile, ATemporaryIsClosedOnExecAndNamedForItsProcess) {
  const epdtest::TempDir dir;
  OutputFile out((dir / "trace").string());
  const std::vector<std::string> files = dir.files();
  // The temporary is there as soon as the output is constructed, before any write, and the target
  // itself is not.
  ASSERT_EQ(files.size(), 1u);
  // rfind with position 0 tests for a prefix; what follows the process number is left open.
  EXPECT_EQ(files[0].rfind(".trace.epd-tmp." + std::to_string(::getpid()) + ".", 0), 0u)
      << files[0];
  int flags = -1;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // Each entry in /proc/self/fd is a link to what that descriptor has open, and the entry's name
    // is the descriptor's number.
    if (fs::read_symlink(entry.path(), error) == dir / files[0]) {
      flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    }
  }
  EXPECT_EQ(flags & FD_CLOEXEC, FD_CLOEXEC);
}

TEST(OutputFile, AFolderOrAMissingFolderIsRefused) {
  const epdtest::TempDir dir;
  fs::create_directory(dir / "folder");
  EXPECT_EQ(epdfile::write_whole_file((dir / "folder").string(), "x", 1),
            "cannot write: Is a directory");
  EXPECT_EQ(epdfile::write_whole_file((dir / "missing" / "file").string(), "x", 1),
            "cannot create a file there: No such file or directory");
  // Neither refusal leaves a temporary, and the missing folder is not created on the way.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"folder"}));
}

}  // namespace
