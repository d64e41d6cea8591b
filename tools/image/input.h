// A picture file as the readers take it: a path, or "-" for standard input, read a block at a
// time so that no file is ever held whole. Its first bytes are kept at hand, so that its
// format is told by them alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace epdimg {

// Where bytes come from, in order. read() gives fewer than asked only at the end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(std::uint8_t* out, std::size_t size) = 0;
};

// Bytes held in memory.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::uint8_t* out, std::size_t size) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Nothing is read past this: no picture the panel can take comes near it, and a stream that
// never ends is refused rather than read for ever.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

class Input {
 public:
  // How many of the first bytes head() keeps.
  static constexpr std::size_t kHeadBytes = 64;

  // Opens `path`, or standard input for "-". Throws ImageError: no such file, a folder, a
  // file that cannot be opened or read, or one larger than kMaxFileBytes.
  explicit Input(const std::string& path);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The first bytes of the file, fewer when it is shorter.
  std::span<const std::uint8_t> head() const { return head_; }
  // The file's size, when it is a regular file.
  std::optional<std::uint64_t> size() const { return size_; }
  // Whether it can be read again from the start (a regular file can, a pipe cannot).
  bool rereadable() const { return rereadable_; }
  // Makes it rereadable: a pipe is first copied into an unlinked temporary file. Only
  // before anything past head() has been read.
  void keep_for_rereading();

  // Up to `size` bytes from `offset`; fewer only at the end. Offsets past head() need a
  // rereadable file, or reading in order.
  std::size_t read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size);

 private:
  std::size_t read_fd(std::uint64_t offset, std::uint8_t* out, std::size_t size);

  int fd_ = -1;
  bool owned_ = false;
  bool rereadable_ = false;
  std::optional<std::uint64_t> size_;
  std::vector<std::uint8_t> head_;
  std::uint64_t stream_at_ = 0;  // where a pipe stands
};

// Reads an Input in order from an offset, a block at a time; any number of them read one
// rereadable file side by side.
class InputStream : public ByteSource {
 public:
  explicit InputStream(Input& input, std::uint64_t from = 0) : input_(input), at_(from) {}
  std::size_t read(std::uint8_t* out, std::size_t size) override;
  // How far into the file it has read.
  std::uint64_t offset() const { return at_ - (end_ - next_); }

 private:
  static constexpr std::size_t kBlockBytes = 1 << 16;
  Input& input_;
  std::uint64_t at_;  // the file offset after the block
  std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(kBlockBytes);
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace epdimg
