/*
 * Fills blocks on the caller's thread and writes them, in order, on a second one. Full and empty
 * blocks change hands under mutex_, and changed_ wakes either side; block_ and used_ stay with the
 * caller. While the thread runs, file_ is its own to write, and joining it gives file_ back.
 */
#include "files/block_writer.h"

#include <algorithm>
#include <cstring>

namespace epdfile {

BlockWriter::BlockWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)),
      path_(file_->path()),
      block_(std::make_unique<char[]>(kBlockBytes)),
      failed_(!file_->ok()) {}

BlockWriter::~BlockWriter() {
  finish_thread();
}

const std::string& BlockWriter::error() const {
  static const std::string kNoError;
  return failed() ? file_->error() : kNoError;  // not read while the thread may write it
}

void BlockWriter::write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), kBlockBytes);
    char* p = room(piece);
    std::memcpy(p, text.data(), piece);
    filled_to(p + piece);
    text.remove_prefix(piece);
  }
}

void BlockWriter::hand_on() {
  std::unique_lock lock(mutex_);
  full_.push_back({std::move(block_), used_});
  used_ = 0;
  if (!thread_.joinable()) {
    thread_ = std::thread(&BlockWriter::write_blocks, this);
  }
  changed_.notify_all();
  // Counting the first block, three hand-ons can each make a new one; a fourth waits if none has
  // come back.
  if (empty_.empty() && blocks_ < kBlocks) {
    ++blocks_;
    lock.unlock();
    block_ = std::make_unique<char[]>(kBlockBytes);
    return;
  }
  changed_.wait(lock, [this] { return !empty_.empty(); });
  block_ = std::move(empty_.back().bytes);
  empty_.pop_back();
}

void BlockWriter::write_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !full_.empty(); });
    if (full_.empty()) {
      return;  // stopping, and every block written
    }
    Block block = std::move(full_.front());
    full_.pop_front();
    lock.unlock();
    file_->write(block.bytes.get(), block.size);
    if (!file_->ok()) {
      failed_.store(true, std::memory_order_release);
    }
    lock.lock();
    // Given back even after a failed write, or a caller waiting in hand_on() would never wake.
    empty_.push_back(std::move(block));
    changed_.notify_all();
  }
}

void BlockWriter::finish_thread() {
  if (!thread_.joinable()) {
    return;
  }
  {
    // Set under the mutex, so that the notification cannot fall between the thread's test and its
    // sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool BlockWriter::commit() {
  if (!committed_) {
    committed_ = true;
    // The join comes first, so the last, partly filled block lands behind those still queued.
    finish_thread();
    file_->write(block_.get(), used_);
    used_ = 0;
    file_->commit();
    failed_.store(!file_->ok(), std::memory_order_release);
  }
  return !failed();
}

}  // namespace epdfile
