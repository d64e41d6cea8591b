/*
 * Writes small records as lines of text closed by a CRC-32 line, and reads them back strictly. The
 * writer gathers its fields in one string, and finish() returns it with the check line added. The
 * reader proves the first line and the check in its constructor, then each field call moves one
 * shared view forward through the text. Since the first problem sticks, a caller may read all its
 * fields in a row and look at finish() once.
 */
#include "files/record_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "text/digits.h"

namespace epdfile {
namespace {

constexpr std::string_view kCheck = "check ";
constexpr std::size_t kCheckDigits = 8;

// Entry n is what eight shifts make of the byte n, so that crc32() can take a whole byte at a
// time. For n = 0x80, seven plain shifts bring the bit down to 1, and the eighth makes the entry
// 0xEDB88320.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}();

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;  // lower case is not what the writer writes
}

// Eight digits, the highest byte first, then a newline: 15 bytes with the name in front, which is
// the length the reader counts back from the end.
std::string check_line(std::string_view text) {
  const std::uint32_t crc = crc32(text.data(), text.size());
  std::string line(kCheck);
  for (int shift = 24; shift >= 0; shift -= 8) {
    char two[2];
    epdtext::put_hex2(two, static_cast<std::uint8_t>(crc >> shift));
    line.append(two, 2);
  }
  return line + "\n";
}

}  // namespace

RecordText read_record_text(const std::string& path) {
  RecordText read;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // `found` stays kNone here, so that a first run without a file is told apart from a file that
    // is there and cannot be opened.
    if (errno == ENOENT || errno == ENOTDIR) {  // no such file, or no such folder
      return read;
    }
    read.found = RecordText::Found::kUnreadable;
    read.problem = std::strerror(errno);
    return read;
  }
  // One byte more than allowed is asked for: a file of exactly kMostBytes passes, and a larger one
  // shows itself by filling the extra byte, without being read whole.
  read.text.resize(RecordReader::kMostBytes + 1);
  in.read(read.text.data(), static_cast<std::streamsize>(read.text.size()));
  read.text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    read.found = RecordText::Found::kUnreadable;
    read.problem = "it cannot be read";
  } else if (read.text.size() > RecordReader::kMostBytes) {
    read.found = RecordText::Found::kUnreadable;
    read.problem =
        "it is larger than any state (" + std::to_string(RecordReader::kMostBytes) + " bytes)";
  } else {
    read.found = RecordText::Found::kText;
  }
  return read;
}

std::uint32_t crc32(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

// ---- Writing ------------------------------------------------------------------------------

RecordWriter::RecordWriter(std::string_view kind, int version) {
  text_.append(kind).append(" ").append(std::to_string(version)).append("\n");
}

void RecordWriter::number(std::string_view name, std::uint64_t value) {
  text_.append(name).append(" ").append(std::to_string(value)).append("\n");
}

void RecordWriter::bytes(std::string_view name, const std::uint8_t* data, std::size_t size) {
  text_.append(name);
  for (std::size_t i = 0; i < size; ++i) {
    char two[3] = {' '};
    epdtext::put_hex2(two + 1, data[i]);
    text_.append(two, 3);
  }
  text_.append("\n");
}

// A line ends after `per_line` bytes and after the last byte: 5 bytes at 2 per line give lines of
// 4, 4 and 2 digits. `per_line` must not be 0, since it divides.
void RecordWriter::hex_block(std::string_view name, const std::uint8_t* data, std::size_t size,
                             std::size_t per_line) {
  text_.append(name).append("\n");
  for (std::size_t i = 0; i < size; ++i) {
    char two[2];
    epdtext::put_hex2(two, data[i]);
    text_.append(two, 2);
    if ((i + 1) % per_line == 0 || i + 1 == size) {
      text_.append("\n");
    }
  }
}

void RecordWriter::text_block(std::string_view name, const std::vector<std::string>& lines) {
  text_.append(name).append("\n");
  for (const std::string& line : lines) {
    text_.append(line).append("\n");
  }
}

std::string RecordWriter::finish() {
  return text_ + check_line(text_);
}

// ---- Reading ------------------------------------------------------------------------------

RecordReader::RecordReader(std::string text, std::string_view kind, int version)
    : text_(std::move(text)), rest_(text_) {
  const std::string_view first = next_line();
  const std::string wanted = std::string(kind) + " " + std::to_string(version);
  if (!first.starts_with(std::string(kind) + " ")) {
    problem_ = "its first line is not '" + wanted + "'";
    return;
  }
  if (first != wanted) {
    problem_ = "it is version " + std::string(first.substr(kind.size() + 1)) +
               " of the format, and this program reads version " + std::to_string(version);
    return;
  }
  // The check line closes the file: everything before it is what the check covers.
  std::string_view whole(text_);
  // The check line has a fixed length, so it is sought from the end: 15 bytes back, at 85 in a
  // file of 100. A text shorter than that has no room for it.
  const std::size_t check_at = whole.size() < kCheck.size() + kCheckDigits + 1
                                   ? std::string_view::npos
                                   : whole.size() - (kCheck.size() + kCheckDigits + 1);
  if (check_at == std::string_view::npos || !whole.substr(check_at).starts_with(kCheck) ||
      !whole.ends_with('\n') || (check_at > 0 && whole[check_at - 1] != '\n')) {
    problem_ = "damaged: it has no check line at its end (cut short?)";
    return;
  }
  // The line is made again and compared as text, so its digits must stand just as the writer puts
  // them.
  if (check_line(whole.substr(0, check_at)) != whole.substr(check_at)) {
    problem_ = "damaged: its check does not match its contents";
    return;
  }
  rest_ = whole.substr(0, check_at);
  // Counting starts over, so that the line numbers in messages are those of the file, its first
  // line being 1.
  line_ = 0;
  next_line();  // the first line again, read above
}

void RecordReader::fail(std::string what) {
  if (problem_.empty()) {
    problem_ = "damaged: line " + std::to_string(line_) + ": " + std::move(what);
  }
}

// An empty rest_ gives an empty line, just as a blank line does, and is still counted, so callers
// that must tell the two apart look at rest_ first.
std::string_view RecordReader::next_line() {
  const std::size_t end = rest_.find('\n');
  const std::string_view line = rest_.substr(0, end);
  rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
  ++line_;
  return line;
}

std::string_view RecordReader::field(std::string_view name, bool heading) {
  if (!ok()) {
    return {};
  }
  if (rest_.empty()) {
    fail("the file ends before '" + std::string(name) + "'");
    return {};
  }
  const std::string_view line = next_line();
  // The space is part of the match, so 'asleep' does not take a line that starts with 'asleeping'.
  if (heading ? line != name : !line.starts_with(std::string(name) + " ")) {
    fail("'" + std::string(name) + "' expected");
    return {};
  }
  return heading ? std::string_view() : line.substr(name.size() + 1);
}

std::uint64_t RecordReader::number(std::string_view name, std::uint64_t most) {
  const std::string_view text = field(name, false);
  if (!ok()) {
    return 0;
  }
  std::uint64_t value = 0;
  // from_chars takes no sign or leading space and reports overflow; the end of the text must be
  // reached as well, so '12x' is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > most) {
    fail("'" + std::string(name) + "' takes a number from 0 to " + std::to_string(most));
    return 0;
  }
  return value;
}

// Bytes before a bad digit are already in `out` when this returns false, which is why the callers
// blank the whole buffer.
bool RecordReader::hex_bytes(std::string_view text, std::uint8_t* out, std::size_t size) {
  if (text.size() != 2 * size) {
    return false;
  }
  for (std::size_t i = 0; i < size; ++i) {
    const int high = hex_digit(text[2 * i]);
    const int low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      return false;
    }
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

void RecordReader::bytes(std::string_view name, std::uint8_t* out, std::size_t size) {
  // "XX XX ... XX" after the name and its space.
  const std::string_view text = field(name, false);
  // Three bytes take 8 characters, 'F9 00 02': byte i starts at 3 * i, and the space before it is
  // at 3 * i - 1.
  bool good = ok() && text.size() == 3 * size - 1;
  for (std::size_t i = 0; good && i < size; ++i) {
    good = (i == 0 || text[3 * i - 1] == ' ') && hex_bytes(text.substr(3 * i, 2), out + i, 1);
  }
  if (ok() && !good) {
    fail("'" + std::string(name) + "' takes " + std::to_string(size) +
         " bytes, two hexadecimal digits each");
  }
  if (!ok()) {
    std::fill(out, out + size, std::uint8_t{0});
  }
}

void RecordReader::hex_block(std::string_view name, std::uint8_t* out, std::size_t size,
                             std::size_t per_line) {
  field(name, true);
  for (std::size_t done = 0; ok() && done < size; done += per_line) {
    const std::size_t count = std::min(per_line, size - done);
    if (rest_.empty() || !hex_bytes(next_line(), out + done, count)) {
      fail("'" + std::string(name) + "' takes lines of " + std::to_string(2 * count) +
           " hexadecimal digits");
    }
  }
  if (!ok()) {
    std::fill(out, out + size, std::uint8_t{0});
  }
}

std::vector<std::string> RecordReader::text_block(std::string_view name, std::size_t lines,
                                                  std::size_t width, std::string_view alphabet) {
  field(name, true);
  std::vector<std::string> block;
  for (std::size_t i = 0; ok() && i < lines; ++i) {
    const std::string_view line = rest_.empty() ? std::string_view() : next_line();
    if (line.size() != width || line.find_first_not_of(alphabet) != std::string_view::npos) {
      fail("'" + std::string(name) + "' takes lines of " + std::to_string(width) + " of '" +
           std::string(alphabet) + "'");
      // The lines read so far are dropped: a caller gets the whole block or none of it.
      return {};
    }
    block.emplace_back(line);
  }
  return block;
}

bool RecordReader::finish() {
  if (ok() && !rest_.empty()) {
    // Read only so that the message carries the number of the first line too many.
    next_line();
    fail("more than the file should hold");
  }
  return ok();
}

}  // namespace epdfile
