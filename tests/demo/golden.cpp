/*
 * Turns a run's token stream into text lines and finds where two such texts part. golden_lines
 * passes each token to one CommandLines, which gathers a command with its data and writes it out
 * whenever something else follows. first_difference walks both texts together and asks position
 * which command a continued line belongs to. That lookup rests on the two-space indent that
 * CommandLines::flush writes, so the two must change together.
 */
#include "tests/demo/golden.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace epdtest {
namespace {

constexpr std::size_t kItemsPerLine = 16;
constexpr int kShortestRun = 3;  // runs of fewer equal bytes are written out byte by byte

// These lines are part of the golden and are compared like the rest, so a change of wording here
// also needs the file rewritten.
const char* const kHeading[] = {
    "# The demo's whole run as the driver sent it, made by DemoRun.TrafficMatchesTheGoldenFile.",
    "# One line per command (C12) with its data bytes in hex; FFx4000 is the byte FF sent 4000",
    "# times in a row; past 16 items a command's data goes on in lines indented by two spaces.",
    "# Busy waits (busy), reset levels (rst0, rst1), counted pauses (xms10) and board pauses",
    "# (delay10) stand on lines of their own. After a change of the run has been checked by",
    "# eye, rewrite this file with the update-demo-golden target (or by running the test with",
    "# EPD_UPDATE_GOLDEN=1 set).",
};

// The length keeps longer tokens out; the capital letter sets C12 and D27 apart from words such as
// busy and rst0.
bool is_byte_token(const std::string& token, char kind) {
  return token.size() == 3 && token[0] == kind;
}

// One command line and its data, its bytes run-length coded.
class CommandLines {
 public:
  // Sets the command but leaves the gathered bytes alone, so flush must come first, or they would
  // be listed under the new command.
  void start(const std::string& command) { command_ = command; }
  void add(const std::string& byte) {
    // Only the latest run can grow, which keeps the sending order: FF FF 00 FF becomes FF twice,
    // 00 once, FF once.
    if (!runs_.empty() && runs_.back().first == byte) {
      ++runs_.back().second;
    } else {
      runs_.emplace_back(byte, 1);
    }
  }
  bool empty() const { return command_.empty() && runs_.empty(); }

  // Leaves the object empty again, so a second flush in a row adds no line.
  void flush(std::vector<std::string>& lines) {
    if (empty()) {
      return;
    }
    std::vector<std::string> items;
    for (const auto& [byte, count] : runs_) {
      // Three FF bytes become FFx3, while two stay FF FF.
      if (count >= kShortestRun) {
        items.push_back(byte + "x" + std::to_string(count));
      } else {
        items.insert(items.end(), static_cast<std::size_t>(count), byte);
      }
    }
    // Data with no command before it starts a line of its own.
    std::string line = command_.empty() ? "D" : command_;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Counts items, not bytes: FFx4000 takes one of the 16 places. The item with i = 16 is the
      // first on a continued line.
      if (i > 0 && i % kItemsPerLine == 0) {
        lines.push_back(line);
        // One space here and the one put before each item make the two-space indent that
        // continues() looks for.
        line = " ";
      }
      line += " " + items[i];
    }
    lines.push_back(line);
    command_.clear();
    runs_.clear();
  }

 private:
  std::string command_;
  std::vector<std::pair<std::string, int>> runs_;
};

// Reading with >> skips the indent, so a continued line gives its items alone.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) {
    out.push_back(word);
  }
  return out;
}

// The number of data bytes that the items of a line stand for.
long bytes_in(const std::vector<std::string>& items) {
  long count = 0;
  for (const std::string& item : items) {
    // The hex digits hold no x, so 0F counts as 1 and FFx4000 as 4000. The command must be taken
    // off first, or it would count as a byte.
    const auto x = item.find('x');
    count += x == std::string::npos ? 1 : std::stol(item.substr(x + 1));
  }
  return count;
}

bool continues(const std::string& line) {
  return line.rfind("  ", 0) == 0;
}

// Where a continued line stands: the command whose data it holds, and from which data byte.
std::string position(const std::vector<std::string>& lines, std::size_t index) {
  std::size_t head = index;
  while (head > 0 && continues(lines[head])) {
    --head;
  }
  // Either the line is no continuation, or the text begins with indented lines and has no command
  // to name.
  if (head == index || continues(lines[head])) {
    return "";
  }
  std::vector<std::string> items = words(lines[head]);
  if (items.empty()) {
    return "";
  }
  const std::string command = items.front();
  items.erase(items.begin());
  long offset = bytes_in(items);
  for (std::size_t k = head + 1; k < index; ++k) {
    offset += bytes_in(words(lines[k]));
  }
  return " (data of " + command + " from line " + std::to_string(head + 1) + ", from its byte " +
         std::to_string(offset) + ")";
}

}  // namespace

// A token that is no byte first flushes the command before it, so that waits and pauses keep their
// place in the run.
std::vector<std::string> golden_lines(const std::vector<std::string>& tokens) {
  std::vector<std::string> lines(std::begin(kHeading), std::end(kHeading));
  CommandLines current;
  for (const std::string& token : tokens) {
    if (is_byte_token(token, 'C')) {
      current.flush(lines);
      current.start(token);
    } else if (is_byte_token(token, 'D')) {
      current.add(token.substr(1));
    } else {
      current.flush(lines);
      lines.push_back(token);
    }
  }
  // No token follows the last command to push it out.
  current.flush(lines);
  return lines;
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

bool write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) {
    out << line << '\n';
  }
  // Closing writes out what is still buffered, so a failure there shows in good().
  out.close();
  return out.good();
}

std::string first_difference(const std::vector<std::string>& golden,
                             const std::vector<std::string>& actual) {
  // Runs to the end of the longer text; the two length checks must come before both are indexed.
  for (std::size_t i = 0; i < golden.size() || i < actual.size(); ++i) {
    const std::string line = "line " + std::to_string(i + 1);
    if (i >= golden.size()) {
      return line + ": the run goes on past the golden's end with\n  run:    " + actual[i];
    }
    if (i >= actual.size()) {
      return line + ": the run ends where the golden goes on with\n  golden: " + golden[i];
    }
    if (golden[i] != actual[i]) {
      // All earlier lines are equal here, so the position found in the golden holds for the run as
      // well.
      return line + position(golden, i) + " differs\n  golden: " + golden[i] +
             "\n  run:    " + actual[i];
    }
  }
  return "";
}

}  // namespace epdtest
