#include "files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "files/streams.h"
#include "files/temporaries.h"

namespace epdfile {
namespace {

namespace fs = std::filesystem;

constexpr int kMostLinks = 40;  // as the kernel allows in a path

long system_write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

WriteFunction write_function = system_write;

std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Follows symbolic links to the path that is really written; "" when they go round.
std::string link_target(const std::string& path) {
  fs::path at = path;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) {
      return at.string();
    }
    const fs::path next = fs::read_symlink(at, error);
    if (error) {
      return at.string();
    }
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return "";
}

// A write that a reader going away fails with EPIPE instead of ending the process by
// SIGPIPE, whatever the program does with that signal: it is blocked in this thread for the
// write, and the one the write raised is taken back.
long write_to_stream(int fd, const void* data, std::size_t size) {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  const long n = write_function(fd, data, size);
  const int error = errno;
  // A reader that goes away in the middle of a write cuts it short and raises the signal.
  if (n != static_cast<long>(size) && !already_pending && sigpending(&pending) == 0 &&
      sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

// The mode a new file gets: what the umask leaves of rw-rw-rw-.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WriteFunction set_write_function(WriteFunction write) {
  const WriteFunction previous = write_function;
  write_function = write ? write : system_write;
  return previous;
}

OutputFile::OutputFile(std::string path, Dash dash, Replace replace)
    : path_(std::move(path)), replace_(replace) {
  buffer_.reserve(kWriteBlockBytes);
  if (const int stream = named_stream(path_);
      stream >= 0 && (path_ != "-" || dash == Dash::kIsStandardOutput)) {
    open_stream(stream);
    return;
  }
  target_ = link_target(path_);
  if (target_.empty()) {
    fail("too many levels of symbolic links");
    return;
  }
  open_target(target_);
}

void OutputFile::open_stream(int fd) {
  fd_ = fd;
  owns_fd_ = false;
  stream_ = true;
  if (::fcntl(fd, F_GETFL) < 0) {
    fail(system_error("cannot write"));
  }
}

void OutputFile::open_target(const std::string& target) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    fail(system_error("cannot write"));
    return;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, a FIFO or a socket: a stream to write into, never to replace.
    fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    stream_ = true;
    if (fd_ < 0) {
      fail(system_error("cannot open"));
    }
    return;
  }
  temporary_ = temporary_pattern(target);
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temporary_.clear();
    fail(system_error("cannot create a file there"));
    return;
  }
  list_temporary(temporary_.c_str());
  // mkstemp makes the file private: give it the old file's mode, or a new file's.
  ::fchmod(fd_, exists ? st.st_mode & 07777 : new_file_mode());
}

OutputFile::~OutputFile() {
  if (!committed_) {
    if (fd_ >= 0 && owns_fd_) {
      ::close(fd_);
    }
    drop_temporary();
  }
}

// A file that failed is given up at once: its temporary file would only hold the space
// that the program's other outputs need.
void OutputFile::fail(const std::string& what) {
  if (!error_.empty()) {
    return;
  }
  error_ = what;
  if (!temporary_.empty() && fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  drop_temporary();
}

void OutputFile::drop_temporary() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    unlist_temporary(temporary_.c_str());
    temporary_.clear();
  }
}

void OutputFile::write(const void* data, std::size_t size) {
  if (!ok()) {
    return;
  }
  const char* bytes = static_cast<const char*>(data);
  if (buffer_.size() + size > kWriteBlockBytes) {
    flush();
  }
  if (size >= kWriteBlockBytes / 2) {
    flush();
    write_out(bytes, size);  // a block of its own: no copy
    return;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void OutputFile::flush() {
  write_out(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::write_out(const char* bytes, std::size_t size) {
  if (fd_ == STDOUT_FILENO && size > 0) {
    std::fflush(stdout);  // what the program printed before comes first
  }
  std::size_t done = 0;
  while (ok() && done < size) {
    const long n = stream_ ? write_to_stream(fd_, bytes + done, size - done)
                           : write_function(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      fail(n == 0 ? "cannot write: nothing was written" : system_error("cannot write"));
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

bool OutputFile::commit() {
  if (committed_) {
    return ok();
  }
  committed_ = true;
  if (ok()) {
    flush();
  }
  if (fd_ >= 0 && owns_fd_ && ::close(fd_) != 0) {
    fail(system_error("cannot write"));
  }
  fd_ = -1;
  if (ok() && !temporary_.empty()) {
    if (put_in_place()) {
      unlist_temporary(temporary_.c_str());
      temporary_.clear();
    } else {
      fail(system_error("cannot put the file in place"));
    }
  }
  drop_temporary();
  return ok();
}

// After a swap the temporary name holds the old file. Should it have become something
// unlink(2) refuses in the meantime (a directory), it is swapped back, and rename(2) says
// what is wrong, as it would have without the swap.
bool OutputFile::put_in_place() {
  const char* temporary = temporary_.c_str();
  const char* target = target_.c_str();
#ifdef RENAME_EXCHANGE
  if (replace_ == Replace::kSwap &&
      ::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
    if (::unlink(temporary) == 0) {
      return true;
    }
    ::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE);
  }
#else
  (void)replace_;  // a system that cannot swap renames
#endif
  return ::rename(temporary, target) == 0;
}

std::string write_whole_file(const std::string& path, const void* bytes, std::size_t size,
                             Dash dash, Replace replace) {
  OutputFile file(path, dash, replace);
  file.write(bytes, size);
  file.commit();
  return file.error();
}

std::unique_ptr<OutputFile> open_run_output(const std::string& path, const char* who) {
  if (named_stream(path) < 0) {
    const std::string target = link_target(path);
    const fs::path at(target.empty() ? path : target);
    remove_left_temporaries(at.has_parent_path() ? at.parent_path().string() : ".",
                            at.filename().string(), who);
  }
  return std::make_unique<OutputFile>(path, Dash::kIsStandardOutput, Replace::kSwap);
}

}  // namespace epdfile
