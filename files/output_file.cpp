#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
  if (dash == Dash::kIsStandardOutput && path_ == "-") {
    fd_ = STDOUT_FILENO;
    owns_fd_ = false;
    return;
  }
  target_ = link_target(path_);
  if (target_.empty()) {
    fail("too many levels of symbolic links");
    return;
  }
  open_target(target_);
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
    if (fd_ < 0) {
      fail(system_error("cannot open"));
    }
    return;
  }
  const fs::path dir = fs::path(target).has_parent_path() ? fs::path(target).parent_path() : ".";
  temporary_ = (dir / ("." + fs::path(target).filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    temporary_.clear();
    fail(system_error("cannot create a file there"));
    return;
  }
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
  std::size_t done = 0;
  while (ok() && done < size) {
    const long n = write_function(fd_, bytes + done, size - done);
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

std::unique_ptr<OutputFile> open_run_output(const std::string& path, const char* who,
                                            const char* what) {
  auto file = std::make_unique<OutputFile>(path, Dash::kIsAFile, Replace::kSwap);
  if (!file->ok()) {
    std::fprintf(stderr, "%s: cannot write the %s to %s: %s\n", who, what, path.c_str(),
                 file->error().c_str());
    return nullptr;
  }
  return file;
}

}  // namespace epdfile
