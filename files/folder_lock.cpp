#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace epdfile {
namespace {

struct flock whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// The process the lock file names, as its holder wrote it; "" while it has written nothing.
std::string holder_of(int fd) {
  char text[24] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  pid.erase(pid.find_last_not_of("\n") + 1);
  return pid.find_first_not_of("0123456789") == std::string::npos ? pid : "";
}

}  // namespace

FolderLock::FolderLock(const std::string& dir) : path_(dir + "/" + kFileName) {
  // A lock file that its holder removed, as it lets it go, while this run opened it is
  // no lock: it is taken again by its name.
  for (int tries = 0; tries < kTries && fd_ < 0 && why_not_.empty(); ++tries) {
    take();
  }
}

void FolderLock::take() {
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    why_not_ = std::string("cannot write there: ") + std::strerror(errno);
    return;
  }
  struct flock lock = whole_file(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    const int error = errno;
    const std::string pid = holder_of(fd);
    ::close(fd);
    why_not_ = error == EAGAIN || error == EACCES
                   ? "held by " + (pid.empty() ? "another process" : "process " + pid) +
                         ", another run writing its frames there"
                   : std::string("cannot lock it: ") + std::strerror(error);
    return;
  }
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0 || ::stat(path_.c_str(), &named) != 0 ||
      held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    ::close(fd);
    return;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    static_cast<void>(written);  // the number only helps a second run say who holds it
  }
  fd_ = fd;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), why_not_(std::move(other.why_not_)) {
  other.fd_ = -1;
}

// The file goes while the lock is held, so that the folder is left as the run found it.
void FolderLock::release() {
  if (fd_ >= 0) {
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  release();
}

}  // namespace epdfile
