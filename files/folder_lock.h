// A folder held by one run at a time: an open file description lock on a file of ours in
// it, ".epd-lock", which holds the number of the process that has it and is removed when
// the run lets it go. The kernel lets the lock go when the process ends, however it ends.
#pragma once

#include <string>

namespace epdfile {

class FolderLock {
 public:
  // Takes the folder's lock, never waiting for it.
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Lets the folder go (and removes the lock file) before the end of the object.
  void release();
  // Why it is not held: "held by process 4242, another run", or the error of the lock file.
  const std::string& why_not() const { return why_not_; }

  static constexpr const char* kFileName = ".epd-lock";

 private:
  static constexpr int kTries = 5;
  void take();

  std::string path_;
  int fd_ = -1;
  std::string why_not_;
};

}  // namespace epdfile
