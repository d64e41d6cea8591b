// A large text output (the trace, the waveform: some 9 and 20 MB a run of the demo) written
// in blocks, handed to a thread of its own that writes them into the file, so that the
// run and the system's copying of its output overlap. The thread only ever writes bytes
// into the one file: nothing of the panel, the board or the driver runs on it.
//
// At most kBlocks blocks exist, so a run that gets ahead of the disk waits for a block
// to come back. An output that fits one block is written when committed, without a thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/output_file.h"

namespace epdfile {

class BlockWriter {
 public:
  static constexpr std::size_t kBlockBytes = 1 << 16;

  explicit BlockWriter(std::unique_ptr<OutputFile> file);
  // Waits for the blocks handed on; an output not committed leaves its target as it was.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Room for `bytes` (at most kBlockBytes) after what the block being filled holds; the
  // block is handed on first when the room is not there.
  char* room(std::size_t bytes) {
    if (kBlockBytes - used_ < bytes) [[unlikely]] {
      hand_on();
    }
    return block_.get() + used_;
  }
  // What was written into the last room ends at `end`.
  void filled_to(const char* end) { used_ = static_cast<std::size_t>(end - block_.get()); }
  void write(std::string_view text);

  // Whether a write has failed so far; once it has, error() says why. Nothing more is
  // written after a failure.
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  const std::string& error() const;
  const std::string& path() const { return path_; }
  // Writes what is left, waits for every block and puts the file in place. False when
  // anything failed.
  bool commit();

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };
  static constexpr std::size_t kBlocks = 4;

  void hand_on();
  void write_blocks();  // the thread's loop
  void finish_thread();

  std::unique_ptr<OutputFile> file_;
  const std::string path_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  std::atomic<bool> failed_ = false;
  bool committed_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> full_;    // in the order they are to be written
  std::vector<Block> empty_;  // written and ready to be filled again
  std::size_t blocks_ = 1;    // made so far, the one being filled included
  bool stopping_ = false;
  std::thread thread_;  // started with the first block handed on
};

}  // namespace epdfile
