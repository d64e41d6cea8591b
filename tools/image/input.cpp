// Opening a picture file or standard input, and reading it a block at a time.
#include "tools/image/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/image/image.h"

namespace epdimg {
namespace {

// Input keeps one descriptor and the first bytes of the file in head_; read_at() answers from
// head_ first and goes on with read_fd() for the rest. read_fd() reads a regular file by position
// and a pipe in sequence, with stream_at_ holding how far the pipe has been drained.
// keep_for_rereading() drains a pipe into a temporary file and swaps that in as the descriptor,
// after which reads by position work. InputStream adds its own block and position on top of
// read_at(). Failed system calls become an ImageError with errno's text, so errno must still be
// that of the failed call.
ImageError system_error(const char* what) {
  return ImageError(std::string(what) + ": " + std::strerror(errno));
}

ImageError too_large() {
  return ImageError("file too large to be a picture for the panel");
}

// An unlinked file in the temporary folder: its blocks go when it is closed.
int temporary_file() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
#ifdef O_TMPFILE
  // O_TMPFILE makes a file that never has a name; where the folder's file system does not support
  // it, open() fails and the named way below is tried.
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    return fd;
  }
#endif
  std::string name = folder + "/epd-image-XXXXXX";
  // mkostemp() writes the chosen name over the X's, so `name` is then the real path to unlink.
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) {
    unlink(name.c_str());
  }
  return named;
}

void write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // write() may take only part of the data, so the loop goes on from where it stopped.
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      throw system_error("cannot keep standard input for reading it again");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::size_t MemorySource::read(std::uint8_t* out, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - at_);
  std::copy_n(bytes_.data() + at_, n, out);
  at_ += n;
  return n;
}

Input::Input(const std::string& path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    std::error_code ec;
    // With `ec` given, a failed status does not throw; a failure other than not_found falls
    // through to open(), whose errno gives the reason.
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) {
      throw ImageError("no such file");
    }
    // open() for reading succeeds on a directory, so it has to be refused here.
    if (type == std::filesystem::file_type::directory) {
      throw ImageError("is a directory, not a picture file");
    }
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      throw system_error("cannot open");
    }
    owned_ = true;
  }
  struct stat st {};
  // Standard input redirected from a regular file passes this test too, and is then rereadable
  // like a named file.
  if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    size_ = static_cast<std::uint64_t>(st.st_size);
    rereadable_ = true;
    if (*size_ > kMaxFileBytes) {
      // No destructor runs for an object whose constructor throws.
      if (owned_) {
        close(fd_);
      }
      throw too_large();
    }
  }
  head_.resize(kHeadBytes);
  // read_fd() stops short only at the end, so a head_ under kHeadBytes means that it holds the
  // whole file; read_at() relies on this.
  head_.resize(read_fd(0, head_.data(), head_.size()));
}

Input::~Input() {
  if (owned_) {
    close(fd_);
  }
}

std::size_t Input::read_fd(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  // A read across the limit is cut to it, and one starting at the limit throws: with 100 bytes
  // left below it, a request for 65536 gets 100 and the next one throws.
  if (offset + size > kMaxFileBytes) {
    if (offset >= kMaxFileBytes) {
      throw too_large();
    }
    size = static_cast<std::size_t>(kMaxFileBytes - offset);
  }
  std::size_t got = 0;
  while (got < size) {
    // pread() leaves the descriptor's position alone, which lets several streams share it. A pipe
    // ignores `offset`, so the caller must ask for the place where it stands.
    const ssize_t n = rereadable_
                          ? pread(fd_, out + got, size - got, static_cast<off_t>(offset + got))
                          : read(fd_, out + got, size - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      throw system_error("cannot read");
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (!rereadable_) {
    stream_at_ = offset + got;
  }
  return got;
}

std::size_t Input::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  std::size_t got = 0;
  if (offset < head_.size()) {
    // With a longer file, 10 bytes from offset 60 are 4 from head_ and 6 read from offset 64.
    got = std::min(size, static_cast<std::size_t>(head_.size() - offset));
    std::copy_n(head_.data() + offset, got, out);
    if (got == size || head_.size() < kHeadBytes) {
      return got;  // all asked for, or the whole file
    }
  }
  if (!rereadable_ && offset + got != std::max<std::uint64_t>(stream_at_, head_.size())) {
    throw ImageError("cannot read standard input out of order");
  }
  return got + read_fd(offset + got, out + got, size - got);
}

void Input::keep_for_rereading() {
  if (rereadable_) {
    return;
  }
  const int copy = temporary_file();
  if (copy < 0) {
    throw system_error("cannot keep standard input for reading it again");
  }
  try {
    // These bytes have already left the pipe; writing them first keeps every offset in the copy
    // equal to that in the stream.
    write_all(copy, head_.data(), head_.size());
    std::vector<std::uint8_t> block(1 << 16);
    for (std::uint64_t at = head_.size();;) {
      const std::size_t n = read_fd(at, block.data(), block.size());
      if (n == 0) {
        break;
      }
      write_all(copy, block.data(), n);
      at += n;
    }
  } catch (...) {
    close(copy);
    throw;
  }
  // Only now, with the copy complete, is the descriptor replaced. Standard input is not owned and
  // stays open; size_ stays empty.
  if (owned_) {
    close(fd_);
  }
  fd_ = copy;
  owned_ = true;
  rereadable_ = true;
}

std::size_t InputStream::read(std::uint8_t* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    if (next_ == end_) {
      // The block is used up here, so offset() stays right when at_ moves on without it.
      if (size - got >= kBlockBytes) {
        // A large read goes straight into place.
        const std::size_t n = input_.read_at(at_, out + got, size - got);
        at_ += n;
        return got + n;
      }
      end_ = input_.read_at(at_, block_.data(), block_.size());
      next_ = 0;
      at_ += end_;
      if (end_ == 0) {
        break;
      }
    }
    const std::size_t n = std::min(size - got, end_ - next_);
    std::copy_n(block_.data() + next_, n, out + got);
    next_ += n;
    got += n;
  }
  return got;
}

}  // namespace epdimg
