// The one way a program of ours writes a file, so that nothing is lost or replaced by
// mistake:
//   - a regular file or a new path is written to a temporary file beside it and renamed
//     into place on commit, so that a failure leaves the old file as it was;
//   - a symbolic link is followed, and its target replaced the same way;
//   - anything else (a device, a FIFO, a socket) is written in place as a stream and never
//     replaced;
//   - "-", /dev/stdout, /dev/stderr and /proc/self/fd/N name the stream already open, which
//     is written in place ("-" only where the program allows it).
// A reader of a stream that goes away (a closed pipe) is a failed write, never a SIGPIPE.
// A commit replaces an old file in one step, so that a reader sees the old file or the new
// one whole, never a part.
// Every write is checked; the first failure is kept, and nothing after it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace epdfile {

// What goes to the system in one write: large enough that the cost of a call is small
// beside the copying, small enough that the block stays in the processor's cache. The
// writers that format their own blocks (the trace, the waveform) use it too.
inline constexpr std::size_t kWriteBlockBytes = 1 << 18;

enum class Dash { kIsAFile, kIsStandardOutput };

// How a commit puts the new file over an old one.
enum class Replace {
  // rename(2) over it. On ext4 this also starts the new file's blocks on their way to the
  // disk before it returns, so that a crash soon after cannot leave an empty file: for a
  // large file that costs more than writing it did.
  kRenameOver,
  // The two are swapped in one step and the old one is removed; the new file's blocks go
  // out with the kernel's usual writeback. For the emulator's run outputs, which are large,
  // rewritten by every run and made again by running again. Where the file system cannot
  // swap, or there is no old file, it is renamed in as above.
  kSwap,
};

class OutputFile {
 public:
  // Opens the path for writing; a failure is kept in error().
  explicit OutputFile(std::string path, Dash dash = Dash::kIsStandardOutput,
                      Replace replace = Replace::kRenameOver);
  // An output not committed leaves its target as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  bool ok() const { return error_.empty(); }
  // What went wrong first ("cannot write: No space left on device"), empty while nothing has.
  const std::string& error() const { return error_; }

  void write(const void* data, std::size_t size);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Writes what is buffered and puts the file in place. False when anything failed.
  bool commit();

 private:
  void open_stream(int fd);
  void open_target(const std::string& target);
  void flush();
  void write_out(const char* bytes, std::size_t size);
  void fail(const std::string& what);
  void drop_temporary();
  bool put_in_place();

  std::string path_;
  std::string target_;     // the path the link leads to, or the path itself
  std::string temporary_;  // empty when written in place
  int fd_ = -1;
  bool owns_fd_ = true;  // not a stream the program had open
  bool stream_ = false;  // written in place: a pipe's reader may go away
  Replace replace_;
  bool committed_ = false;
  std::string error_;
  std::vector<char> buffer_;
};

// Writes `bytes` to `path` whole or not at all; the error, or an empty string.
std::string write_whole_file(const std::string& path, const void* bytes, std::size_t size,
                             Dash dash = Dash::kIsStandardOutput,
                             Replace replace = Replace::kRenameOver);

// One of a run's outputs (a trace, a waveform, a log), swapped in when committed. Removes
// first what a killed run of ours left beside it (saying so, as WHO). When it cannot be
// made, the file's error() says why.
std::unique_ptr<OutputFile> open_run_output(const std::string& path, const char* who);

// The system's write(2), which tests may replace to make writes fail.
using WriteFunction = long (*)(int fd, const void* data, std::size_t size);
WriteFunction set_write_function(WriteFunction write);  // nullptr: the system's; the previous

}  // namespace epdfile
