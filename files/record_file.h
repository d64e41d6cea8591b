// A small state file kept from one run to the next (what a panel holds, what a program
// believes it shows), as text a person can read:
//
//   epd-sim panel state 1           the kind of file and its version
//   asleep 1                        named numbers
//   registers F9 00 00 02 ...       named bytes
//   black                           a block: its name, then lines of hexadecimal bytes
//   FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC
//   ...
//   check 5C1E0A77                  CRC-32 of every byte before this line
//
// The reader takes the fields in the order they were written and refuses a file of another
// kind or version, a field out of place or out of range, and a file whose check fails (cut
// short, edited, or damaged on the disk), saying why in a few words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace epdfile {

// A state file read whole: its text, or that there is none, or why it cannot be read.
struct RecordText {
  enum class Found { kText, kNone, kUnreadable };
  Found found = Found::kNone;
  std::string text;
  std::string problem;  // kUnreadable: why, in a few words
};
// Reads up to RecordReader::kMostBytes; a larger file is unreadable.
RecordText read_record_text(const std::string& path);

// CRC-32 (the polynomial of zlib and PNG) of `size` bytes.
std::uint32_t crc32(const void* data, std::size_t size);

class RecordWriter {
 public:
  // `kind` names the file ("epd-sim panel state"); `version` follows it on the first line.
  RecordWriter(std::string_view kind, int version);

  void number(std::string_view name, std::uint64_t value);
  // "name" and the bytes, two hexadecimal digits each, on one line.
  void bytes(std::string_view name, const std::uint8_t* data, std::size_t size);
  // "name" on a line, then `size` bytes in lines of `per_line` bytes.
  void hex_block(std::string_view name, const std::uint8_t* data, std::size_t size,
                 std::size_t per_line);
  // "name" on a line, then the lines as they are (no line may hold a newline).
  void text_block(std::string_view name, const std::vector<std::string>& lines);

  // The whole file, its check line last.
  std::string finish();

 private:
  std::string text_;
};

class RecordReader {
 public:
  // The largest file a reader takes: far more than any state this project writes.
  static constexpr std::size_t kMostBytes = 1 << 20;

  // Checks the first line and the check line at once; a problem stays in problem().
  RecordReader(std::string text, std::string_view kind, int version);

  bool ok() const { return problem_.empty(); }
  // What is wrong, in a few words ("not an epd-sim panel state", "damaged: ..."); empty while
  // nothing is.
  const std::string& problem() const { return problem_; }

  // The next field, which must have this name. Once a problem is found every read gives 0,
  // nothing or blank bytes, and the first problem is kept.
  std::uint64_t number(std::string_view name, std::uint64_t most);
  void bytes(std::string_view name, std::uint8_t* out, std::size_t size);
  void hex_block(std::string_view name, std::uint8_t* out, std::size_t size, std::size_t per_line);
  // The block's lines, each `width` characters of `alphabet`.
  std::vector<std::string> text_block(std::string_view name, std::size_t lines, std::size_t width,
                                      std::string_view alphabet);
  // Refuses what is left before the check line; true when the whole file was good.
  bool finish();

 private:
  std::string_view next_line();
  // The rest of the next line after "name ", or after "name" for a block's heading.
  std::string_view field(std::string_view name, bool heading);
  bool hex_bytes(std::string_view text, std::uint8_t* out, std::size_t size);
  void fail(std::string what);

  std::string text_;
  std::string_view rest_;  // what is left to read, before the check line
  long line_ = 0;          // the number of the line read last
  std::string problem_;
};

}  // namespace epdfile
