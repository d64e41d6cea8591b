// Reading trace lines back, and replaying a captured trace through a fresh panel.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "epd/2in13_epd.h"
#include "sim/panel.h"
#include "sim/replay.h"
#include "tests/sim/traces.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/trace_file.h"
#include "trace/grammar.h"
#include "trace/reader.h"

namespace {

namespace fs = std::filesystem;
using epdsim::Call;
using epdsim::Event;

// Checks that trace lines read back as the calls that wrote them, and that a replayed trace gives
// the same frames and memories as the run it came from. Single lines are parsed first, then whole
// texts go through the reader from a stream and from a mapped file, and last come replays on a
// fresh board or by the command-line tool. Captures run on the shared board instance, whose reset
// closes the trace file, so the tests reset it before they read or replay what it wrote. The tool
// runs as a separate process and is judged by its exit status, its messages and the files it
// leaves.
TEST(TraceLines, EveryCallReadsBackAsTheEventThatWroteIt) {
  // Each line is parsed alone, so the times need not rise: 600 may follow the latest time a trace
  // can hold. The delay's -1 is 4294967295 kept in a signed 32-bit field.
  const Event events[] = {
      {0, Call::kSetup, 0, 0, -1},
      {100, Call::kPinMode, 10, 1, 0},
      {200, Call::kPullUpDn, 5, 1, 0},
      {300, Call::kSpiSetup, 0, 8000000, 0},
      {400, Call::kWrite, 0, 1, 0},
      {500, Call::kRead, 5, 0, 1},
      {epdtrace::kLastTraceTime, Call::kSpi, 0, 0xAB, 0x00},
      {600, Call::kDelay, -1, 0, 0},  // delay(4294967295)
  };
  for (const Event& e : events) {
    const std::string line = epdsim::trace_line(e);
    // An empty result never equals an event, so a refused line fails here as well.
    EXPECT_EQ(epdtrace::parse_trace_line(line), e) << line;
  }
}

TEST(TraceLines, BlankLinesAndCommentsAreNothing) {
  for (const char* line : {"", "   ", "\r", "# epd-sim trace 1", "  # a note"}) {
    EXPECT_EQ(epdtrace::read_trace_line(line).kind, epdtrace::TraceLine::Kind::kBlank)
        << '"' << line << '"';
  }
  // Tabs, repeated spaces and a trailing carriage return are all accepted between and after the
  // fields.
  EXPECT_EQ(epdtrace::read_trace_line("5\twrite  10 1\r").kind, epdtrace::TraceLine::Kind::kEvent);
}

// The problem is compared as a whole, so a change to the reader's wording has to be made here too.
struct BadLineCase {
  const char* line;
  const char* problem;
};

// Numbers are tried just past their limits: 18446744073709551616 is 2 to the power 64 and must be
// refused, not wrapped to 0. Bytes outside ASCII come back escaped in the message. The literal
// holding \x01 is split in two because a hexadecimal escape would otherwise take the digit after
// it as its own.
const BadLineCase kBadLines[] = {
    {"12 spi 0 ZZ -> 00", "'ZZ' is not a byte of two hexadecimal digits"},
    {"12 spi 0 112 -> 00", "'112' is not a byte of two hexadecimal digits"},
    {"12 spi 0 -1 -> 00", "'-1' is not a byte of two hexadecimal digits"},
    {"12 spi 0 12 -> 0", "'0' is not a byte of two hexadecimal digits"},
    {"12 spi 2 12 -> 00", "'2' is not an SPI channel, 0 or 1"},
    {"abc write 1 1", "'abc' is not a time in nanoseconds from 0 to 9223372036854775807"},
    {"-5 write 1 1", "'-5' is not a time in nanoseconds from 0 to 9223372036854775807"},
    // Past half the clock's range, the calls after it would wrap the board's clock to 0.
    {"9223372036854775808 write 1 1",
     "'9223372036854775808' is not a time in nanoseconds from 0 to 9223372036854775807"},
    {"18446744073709551616 write 1 1",
     "'18446744073709551616' is not a time in nanoseconds from 0 to 9223372036854775807"},
    {"12 spi 0 1g -> 00", "'1g' is not a byte of two hexadecimal digits"},
    {"12 spi 0 G0 -> 00", "'G0' is not a byte of two hexadecimal digits"},
    {"12 spi 0 \xB2\xC0 -> 00", "'\\xB2\\xC0' is not a byte of two hexadecimal digits"},
    {"7 \xFF\xFE 1", "'\\xFF\\xFE' is not a call of the board library"},
    {"5 write 1", "a write line reads \"T write PIN LEVEL\""},
    {"5 write 1 1 1", "a write line reads \"T write PIN LEVEL\""},
    {"5 write 64 1", "'64' is not a pin from 0 to 63"},
    {"5 write 10 2", "'2' is not a level, 0 or 1"},
    {"5 frob 1 2", "'frob' is not a call of the board library"},
    {"7 read 5 1", "a read line reads \"T read PIN -> LEVEL\""},
    {"7 read 5 -> x", "'x' is not a level, 0 or 1"},
    {"7 pinMode 10 3", "'3' is not a pin mode, 0 or 1"},
    {"7 pullUpDnControl 5 3", "'3' is not a pull from 0 to 2"},
    {"7 spiSetup 0 0 -> 0", "'0' is not a clock in Hz from 1 to 2147483647"},
    {"7 setup -> 2147483648", "'2147483648' is not a result from -2147483648 to 2147483647"},
    {"7 delay 4294967296", "'4294967296' is not milliseconds from 0 to 4294967295"},
    {"7 delay -1", "'-1' is not milliseconds from 0 to 4294967295"},
    {"7", "a trace line is a time, a call and its values"},
    {"7 write 10\x01"
     "1",
     "the line holds a control character"},
    {"7 write 10 1 \x7F", "a write line reads \"T write PIN LEVEL\""},
};

TEST(TraceLines, EachFieldHasItsExactFormAndRange) {
  for (const BadLineCase& c : kBadLines) {
    // Both entry points are tried on each line: this one says why the line is bad, while
    // parse_trace_line just returns nothing.
    const epdtrace::TraceLine read = epdtrace::read_trace_line(c.line);
    EXPECT_EQ(read.kind, epdtrace::TraceLine::Kind::kBad) << c.line;
    EXPECT_EQ(read.problem, c.problem) << c.line;
    EXPECT_FALSE(epdtrace::parse_trace_line(c.line).has_value()) << c.line;
  }
}

// The write and spi lines in the form the writer gives them are read by a short way; a tab
// after the time sends the same line the general way, which must read it alike.
TEST(TraceLines, TheCommonFormsReadAsAnyOtherForm) {
  // Good lines are mixed with near misses such as "=>" for "->" or a digit too many, because the
  // short way must hand those on and not misread them.
  for (const char* line :
       {"5 write 10 1", "5 write 0 0", "5 write 63 1", "5 write 07 1", "5 write 64 1",
        "5 write 6 2", "5 write 6  1", "5 write 1x 1", "5 write 10 1 ", "123456789012 write 5 0",
        "5x write 1 1", "5 spi 0 12 -> 00", "5 spi 1 ab -> Cd", "5 spi 2 12 -> 00",
        "5 spi 0 1g -> 00", "5 spi 0 12 => 00", "5 spi 0 12 ->  0", "5 spi 0 12 -> 000",
        "99999999999999999999 spi 0 12 -> 00"}) {
    std::string general = line;
    // Replaces just the first space, the one after the time. Every line above has one, so the
    // search cannot fail.
    general[general.find(' ')] = '\t';
    const epdtrace::TraceLine common = epdtrace::read_trace_line(line);
    const epdtrace::TraceLine other = epdtrace::read_trace_line(general);
    EXPECT_EQ(common.kind, other.kind) << line;
    EXPECT_EQ(common.problem, other.problem) << line;
    if (common.kind == epdtrace::TraceLine::Kind::kEvent) {
      EXPECT_EQ(common.event, other.event) << line;
    }
  }
}

// A line as the reader gave it.
struct LineRead {
  // Counted from 1 with the header, comments and blank lines included, although the reader does
  // not give those lines.
  long number;
  epdtrace::TraceLine::Kind kind;
  Event event;
  std::string problem;
};

// kLineByLine calls next() alone. kUsualRuns empties next_usual() before each next(), so both ways
// must end with the same list.
enum class Way { kLineByLine, kUsualRuns };

// Every line the reader gives, one at a time with next() or, as a replay reads them, the
// usual lines in runs with next() between.
std::vector<LineRead> read_lines(epdtrace::TraceReader& reader, Way way) {
  std::vector<LineRead> reads;
  for (;;) {
    if (way == Way::kUsualRuns) {
      const std::span<const Event> run = reader.next_usual();
      const long first = reader.line_number() - static_cast<long>(run.size()) + 1;
      for (std::size_t i = 0; i < run.size(); ++i) {
        reads.push_back(
            {first + static_cast<long>(i), epdtrace::TraceLine::Kind::kEvent, run[i], ""});
      }
      // A full run may have stopped for want of room, so more usual lines can follow and are asked
      // for first. A shorter one leaves the next line to next().
      if (run.size() == epdtrace::TraceReader::kUsualRun) {
        continue;
      }
    }
    const epdtrace::TraceLine* line = reader.next();
    if (!line) {
      return reads;
    }
    reads.push_back({reader.line_number(), line->kind, line->event, line->problem});
  }
}

// The descriptor of a file holding `text`.
int file_holding(const fs::path& path, const std::string& text) {
  // The temporary stream is destroyed at the end of this statement, which writes the text out
  // before the file is opened for reading.
  std::ofstream(path, std::ios::binary) << text;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// The reader takes the usual write and spi lines by a short way of its own, where they lie
// in its block or in the window of a mapped file, one at a time or in runs: every line must
// read as the general way reads it alone, whatever the lines around it, the width of their
// times (rising from 6 digits to 17), a time spoiled by a letter, or where the block or
// the window ends.
TEST(TraceReader, EveryLineReadsAsItDoesAloneWhereverItLies) {
  // Each entry brings its own leading space, so it can be put straight after a time. The usual
  // forms stand beside others that look nearly the same but are bad or need the general way.
  const char* kCalls[] = {" write 10 1",     " write 0 0",      " write 63 1",
                          " write 64 1",     " write 07 0",     " write 10 2",
                          " write 10 1 ",    "  write 10 1",    " write 10 1\r",
                          " spi 0 AB -> 00", " spi 1 ab -> cD", " spi 0 1g -> 00",
                          " spi 2 12 -> 00", " spi 0 12 => 00", " spi 0 12 -> 00\r",
                          " read 5 -> 0",    " delay 100"};
  // The fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 random(17);
  std::string text = "# epd-sim trace 1\n";
  std::vector<LineRead> expected;
  std::uint64_t time = 100'000;
  // The time of the last good event, which is what the next one is measured against.
  std::uint64_t last = 0;
  for (long number = 2; text.size() < 3 * (1u << 18); ++number) {  // past the block, twice
    time += random() % 3000;
    if (number % 3000 == 0) {
      time *= 10;  // one digit more
    }
    std::string line = std::to_string(time) + kCalls[random() % std::size(kCalls)];
    // Four values of forty change the line, so about one in ten is spoiled, moved back or
    // replaced, and runs of usual lines remain between them.
    switch (random() % 40) {
      case 0:
        // The first space ends the time, so the letter falls on one of its digits.
        line[random() % line.find(' ')] = 'x';
        break;
      case 1:
        line = "0" + line;
        break;
      case 2:
        line = std::to_string(time / 2) + kCalls[0];  // before the line above
        break;
      case 3:
        line = random() % 2 ? "# a comment" : "";
        break;
      default:
        break;
    }
    text += line + "\n";
    // Parsing the line alone gives the expected reading. It knows nothing of its neighbours, so
    // the rule that times never go back is added here.
    epdtrace::TraceLine alone = epdtrace::read_trace_line(line);
    // Equal times pass. A line refused here or by the parser leaves the last time as it was, so
    // one bad line does not spoil those after it.
    if (alone.kind == epdtrace::TraceLine::Kind::kEvent && alone.event.time_ns < last) {
      alone.kind = epdtrace::TraceLine::Kind::kBad;  // times never go back
      alone.problem = "time " + std::to_string(alone.event.time_ns) +
                      " is before the line above's " + std::to_string(last);
    } else if (alone.kind == epdtrace::TraceLine::Kind::kEvent) {
      last = alone.event.time_ns;
    }
    // Blank lines and comments are not expected from the reader, but the loop has counted them, so
    // the numbers after them still agree.
    if (alone.kind != epdtrace::TraceLine::Kind::kBlank) {
      expected.push_back({number, alone.kind, alone.event, alone.problem});
    }
  }
  text.pop_back();  // the last line without its newline

  const epdtest::TempDir dir;
  // A failed assertion leaves just this lambda, so the other sources and ways are still tried.
  // Stopping at the first difference avoids a message for every line after it.
  const auto check = [&](epdtrace::TraceReader& reader, Way way, const std::string& how) {
    ASSERT_TRUE(reader.header_ok()) << how;
    const std::vector<LineRead> reads = read_lines(reader, way);
    ASSERT_EQ(reads.size(), expected.size()) << how;
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const LineRead& want = expected[i];
      ASSERT_EQ(reads[i].number, want.number) << how;
      ASSERT_EQ(reads[i].kind, want.kind) << how << ", line " << want.number;
      // An event is compared by its values and a bad line by its message; the other field is not
      // looked at.
      if (want.kind == epdtrace::TraceLine::Kind::kEvent) {
        ASSERT_EQ(reads[i].event, want.event) << how << ", line " << want.number;
      } else {
        ASSERT_EQ(reads[i].problem, want.problem) << how << ", line " << want.number;
      }
    }
  };
  for (const Way way : {Way::kLineByLine, Way::kUsualRuns}) {
    const std::string how = way == Way::kUsualRuns ? "in runs" : "line by line";
    std::istringstream in(text);
    epdtrace::TraceReader stream(in);
    check(stream, way, "a stream, " + how);
    // Different window sizes put the window ends at different places in the text, and the lines
    // read must not depend on that. The middle size is 12289 bytes.
    for (const std::size_t window :
         {std::size_t{1}, std::size_t{3 * 4096 + 1}, epdreplay::TraceFile::kWindowBytes}) {
      epdreplay::TraceFile file(file_holding(dir / "t.trace", text), window);
      epdtrace::TraceReader mapped(file);
      check(mapped, way, "a file in windows of " + std::to_string(window) + " bytes, " + how);
      EXPECT_EQ(file.problem(), "");
    }
  }
}

// A file cut shorter while a window of it is mapped: the pages past its new end read as
// zeros, which end the trace at a bad line, and the file is said to have shrunk.
TEST(TraceFile, AFileThatShrinksWhileItIsReadIsAProblemNotABusError) {
  std::string text = "# epd-sim trace 1\n";
  // Each line is 21 bytes and the times rise by 100, so every line is good until the file is cut.
  for (std::uint64_t t = 100'000'000; text.size() < 64 * 1024; t += 100) {
    text += std::to_string(t) + " write 10 1\n";
  }
  const epdtest::TempDir dir;
  epdreplay::TraceFile file(file_holding(dir / "t.trace", text));
  epdtrace::TraceReader reader(file);
  ASSERT_TRUE(reader.header_ok());
  // Reading one line first makes sure the reader has begun on the file before it is cut.
  ASSERT_EQ(reader.next()->kind, epdtrace::TraceLine::Kind::kEvent);
  fs::resize_file(dir / "t.trace", 100);
  const std::vector<LineRead> reads = read_lines(reader, Way::kUsualRuns);
  // Taking back() of an empty list would be undefined, so the test stops here in that case.
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back().kind, epdtrace::TraceLine::Kind::kBad);
  EXPECT_EQ(file.problem(), "the file shrank while it was read");
}

// The documentation's table of trace lines is the grammar the reader and the writer share:
// its rows are the lines that start "| `T ", in the README or a page under docs/.
TEST(TraceLines, TheDocumentedTableIsTheGrammar) {
  const fs::path top(EPD_SOURCE_DIR);
  std::vector<fs::path> pages{top / "README.md"};
  // Iterating over a missing directory would throw, so a source tree without docs is checked by
  // its README alone.
  if (fs::is_directory(top / "docs")) {
    for (const fs::directory_entry& entry : fs::directory_iterator(top / "docs")) {
      if (entry.path().extension() == ".md")
        pages.push_back(entry.path());
    }
    // A directory is listed in no fixed order, so the pages are sorted to make the rows' order
    // repeatable. The README stays first.
    std::sort(pages.begin() + 1, pages.end());
  }
  std::vector<std::string> rows;
  for (const fs::path& page : pages) {
    std::ifstream text(page);
    for (std::string line; std::getline(text, line);) {
      if (line.starts_with("| `T "))
        rows.push_back(line.substr(3, line.find('`', 3) - 3));
    }
  }
  std::vector<std::string> forms;
  for (const epdtrace::Shape& shape : epdtrace::kShapes) {
    forms.emplace_back(shape.form);
  }
  // Comparing whole lists makes the order count, and a missing or repeated row fails too.
  EXPECT_EQ(rows, forms);
}

TEST(TraceReader, TimesNeverGoBackAndALongLineIsRefusedWithoutBeingKept) {
  // The lines are the header, time 200, time 100, ten million sevens, a long comment and time 300,
  // numbered 1 to 6. The last has no newline.
  std::istringstream trace("# epd-sim trace 1\n200 write 10 1\n100 write 10 0\n" +
                           std::string(10'000'000, '7') + "\n# " + std::string(5000, 'c') +
                           "\n300 write 10 1");
  epdtrace::TraceReader reader(trace);
  ASSERT_TRUE(reader.header_ok());
  EXPECT_EQ(reader.next()->kind, epdtrace::TraceLine::Kind::kEvent);
  const auto back = reader.next();
  EXPECT_EQ(back->problem, "time 100 is before the line above's 200");
  EXPECT_EQ(reader.line_number(), 3);
  // The refused line is still a single line to the reader, so the next ones keep their right
  // numbers.
  EXPECT_EQ(reader.next()->problem, "the line is longer than any trace line");
  const auto last = reader.next();  // the long comment is passed over
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->event.time_ns, 300u);
  EXPECT_EQ(reader.line_number(), 6);
  EXPECT_EQ(reader.next(), nullptr);
}

using epdtest::read_file;
using epdtest::traced_clock_run;

// The same trace with its lines ended by CR LF, as a capture copied through another system
// may come.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The one-character string gives both branches a type they can share; with a plain char they
    // would not convert.
    out += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return out;
}

// The same trace with lines that are not trace lines after the header.
std::string with_foreign_lines(const std::string& text) {
  // The header has to stay the first line, so the additions go after it. Of the lines added, the
  // first and the last are bad; the comment and the blank line are not counted as skipped.
  const std::size_t header_end = text.find('\n') + 1;
  return text.substr(0, header_end) + "captured on the bench\n# a comment\n\n" +
         text.substr(header_end) + "12 frob 1 2\n";
}

TEST(Replay, ACapturedTraceShowsWhatTheRunShowed) {
  const epdtest::TempDir dir;
  traced_clock_run(dir / "run.trace");
  const epdsim::Panel& original = *epdsim::Board::instance().panel();
  // These are copies, taken before the reset below, so they do not depend on the panel of the run
  // afterwards.
  const auto frames = original.frames();
  const epdsim::Memory black = original.black_memory();
  epdsim::Board::instance().reset({});  // closes the trace
  const std::string trace_text = read_file(dir / "run.trace");

  struct Case {
    const char* name;
    std::string text;
    long skipped;
  };
  const Case cases[] = {{"as written", trace_text, 0},
                        {"CR LF line ends", with_crlf(trace_text), 0},
                        {"lines that are not trace lines", with_foreign_lines(trace_text), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    epdsim::BoardSettings keep;
    // The frames are compared one by one below, so the board is told to keep them.
    keep.keep_frames = true;
    epdsim::Board board{keep};
    std::istringstream trace(c.text);
    const epdsim::ReplayResult result = epdsim::replay_trace(board, trace);
    EXPECT_TRUE(result.header_ok);
    EXPECT_EQ(result.skipped_lines, c.skipped);
    // Keeps the test from passing on a trace that is nearly empty.
    EXPECT_GT(result.events, 1000);
    const epdsim::Panel& replayed = *board.panel();
    EXPECT_TRUE(replayed.reports().empty());
    // Stops here when the counts differ, since the loop indexes both lists together.
    ASSERT_EQ(replayed.frames().size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(replayed.frames()[i].picture, frames[i].picture) << "frame " << i + 1;
      EXPECT_EQ(replayed.frames()[i].kind, frames[i].kind);
    }
    EXPECT_EQ(replayed.black_memory(), black);
    EXPECT_TRUE(replayed.asleep());
  }
}

// Gives just the exit status and throws the messages away. A process that did not exit normally
// gives -1, which no exit status can equal.
int run_replay(const std::string& arguments) {
  const std::string command = std::string(EPD_REPLAY_PATH) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The -1 stands for a tool that did not exit normally, as in run_replay.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Sends both outputs to files in the given directory and reads them back once the tool has ended.
// The files "stdout" and "stderr" stay there and are overwritten by the next run, so a listing of
// the directory includes them.
ToolRun replay_tool(const fs::path& dir, const std::string& arguments) {
  const std::string command = std::string(EPD_REPLAY_PATH) + " " + arguments + " >" +
                              (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir / "stdout"),
          read_file(dir / "stderr")};
}

TEST(Replay, TheToolSaysByItsStatusWhetherThePanelObjected) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  traced_clock_run(dir / "clean.trace");
  // Closes the trace file, so that the tool finds it complete.
  epdsim::Board::instance().reset({});
  EXPECT_EQ(run_replay((dir / "clean.trace").string() + " --out " + (dir / "frames").string()), 0);
  EXPECT_TRUE(fs::exists(dir / "frames" / "001-base.png"));
  EXPECT_TRUE(fs::exists(dir / "frames" / "002-partial.png"));
  EXPECT_TRUE(fs::exists(dir / "frames" / "index.html"));

  // Each line here is well formed, so status 1 comes from the panel's objection to the calls.
  // Status 2 is for runs that cannot start: no header, no such file or no argument.
  std::ofstream(dir / "faulty.trace") << "# epd-sim trace 1\n0 write 10 1\n100 spi 0 12 -> 00\n";
  EXPECT_EQ(run_replay((dir / "faulty.trace").string()), 1);
  std::ofstream(dir / "headless.trace") << "0 write 10 1\n";
  EXPECT_EQ(run_replay((dir / "headless.trace").string()), 2);
  EXPECT_EQ(run_replay((dir / "missing.trace").string()), 2);
  EXPECT_EQ(run_replay(""), 2);
}

TEST(Replay, ABadLineStopsTheReplayBeforeAnythingIsWrittenUnlessLenient) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  traced_clock_run(dir / "clean.trace");
  epdsim::Board::instance().reset({});
  std::string text = read_file(dir / "clean.trace");
  // The search starts halfway and steps past the newline it finds, so the bad line is inserted
  // between two whole lines.
  const std::size_t middle = text.find('\n', text.size() / 2) + 1;
  text.insert(middle, "12 spi 0 112 -> 00\n");
  std::ofstream(dir / "bad.trace") << text;
  const long bad_line = 1 + std::count(text.begin(), text.begin() + middle, '\n');
  const std::string outputs =
      " --out " + (dir / "frames").string() + " --log " + (dir / "panel.log").string();

  // The strict run has to come first: the lenient one creates the same outputs, and their absence
  // could no longer be checked.
  const ToolRun strict = replay_tool(dir, (dir / "bad.trace").string() + outputs);
  EXPECT_EQ(strict.status, 2);
  EXPECT_EQ(strict.err, "epd-replay: " + (dir / "bad.trace").string() + ":" +
                            std::to_string(bad_line) +
                            ": '112' is not a byte of two hexadecimal digits\n");
  EXPECT_FALSE(fs::exists(dir / "frames"));
  EXPECT_FALSE(fs::exists(dir / "panel.log"));

  const ToolRun lenient = replay_tool(dir, (dir / "bad.trace").string() + outputs + " --lenient");
  // Skipped lines alone do not change the status; it still tells whether the panel objected.
  EXPECT_EQ(lenient.status, 0);
  EXPECT_NE(lenient.err.find(":" + std::to_string(bad_line) +
                             ": '112' is not a byte of two hexadecimal digits; skipped\n"),
            std::string::npos)
      << lenient.err;
  EXPECT_TRUE(fs::exists(dir / "frames" / "002-partial.png"));
  EXPECT_TRUE(fs::exists(dir / "panel.log"));
}

// A trace of windows alone needs the picture that an earlier run left in the panel: with
// --state the replay starts on the panel the last replay left.
TEST(Replay, WithAStateTheReplayStartsOnThePanelTheLastOneLeft) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  traced_clock_run(dir / "base.trace");
  epdsim::BoardSettings settings;
  settings.trace_path = (dir / "windows.trace").string();
  // Closes the base trace and starts a second one, so the two runs can be replayed separately.
  epdsim::Board::instance().reset(settings);
  EPD_GPIO_Init();
  EPD_HW_Init();
  // A window of 32 by 64 pixels at one bit each is 2048 bits, or 256 bytes.
  std::array<std::uint8_t, 256> glyph;
  glyph.fill(0x0F);
  const EPD_Window window = {40, 100, glyph.data()};
  EPD_Dis_Part_Synced(&window, 1, 32, 64);
  EPD_DeepSleep();
  epdsim::Board::instance().reset({});

  const std::string windows = (dir / "windows.trace").string();
  const std::string state = " --state " + (dir / "panel.state").string();
  // Run without --state, this neither starts from a saved panel nor leaves one for the next run.
  EXPECT_EQ(replay_tool(dir, windows).status, 1);  // a blank panel: the window leaves ghosts
  // Replays the base run and saves the panel it ends with, which the next replay loads through the
  // same option.
  EXPECT_EQ(replay_tool(dir, (dir / "base.trace").string() + state).status, 0);
  const ToolRun on_base = replay_tool(dir, windows + state + " --out " + (dir / "frames").string());
  EXPECT_EQ(on_base.status, 0) << on_base.err;
  // The exact listing also shows that saving the state leaves no other file behind.
  EXPECT_EQ(scratch.files(), (std::vector<std::string>{"base.trace", "frames", "panel.state",
                                                       "stderr", "stdout", "windows.trace"}));
  EXPECT_TRUE(fs::exists(dir / "frames" / "003-partial.png"));  // the panel's third frame
}

// Up to ten bad lines are named one by one; the last line always gives their number, and
// says whether each was named, so that nothing is told twice.
TEST(Replay, LenientNamesTheFirstTenBadLinesAndEndsWithTheirCount) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  traced_clock_run(dir / "clean.trace");
  epdsim::Board::instance().reset({});
  const std::string clean = read_file(dir / "clean.trace");
  struct Case {
    int bad_lines;
    std::size_t named;
    const char* last;
  };
  // Ten is the last count at which each bad line is named; 25 goes past it. A single line has its
  // own wording without "each".
  const Case cases[] = {{1, 1, "1 bad line skipped, named above"},
                        {3, 3, "3 bad lines skipped, each named above"},
                        {10, 10, "10 bad lines skipped, each named above"},
                        {25, 10, "25 bad lines skipped, the first 10 named above"}};
  for (const Case& c : cases) {
    std::string text = clean;
    for (int i = 0; i < c.bad_lines; ++i) {
      text += "99999999999 frob 1 2\n";
    }
    std::ofstream(dir / "some-bad.trace") << text;
    const ToolRun run = replay_tool(dir, (dir / "some-bad.trace").string() + " --lenient");
    EXPECT_EQ(run.status, 0) << c.bad_lines;
    std::vector<std::string> lines;
    std::istringstream said(run.err);
    for (std::string line; std::getline(said, line);) {
      lines.push_back(line);
    }
    // The index of the last line but one would wrap below zero with fewer than two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                     [](const std::string& l) {
                                                       return l.ends_with(
                                                           "a call of the board library; skipped");
                                                     })),
              c.named);
    // The count of bad lines is the last line but one of the messages, so it follows every line
    // named.
    EXPECT_EQ(lines[lines.size() - 2],
              "epd-replay: " + (dir / "some-bad.trace").string() + ": " + c.last);
    EXPECT_EQ(run.err.find("in all"), std::string::npos);
  }
}

// A header after a byte-order mark, as some editors save a file, is named as such.
TEST(Replay, AByteOrderMarkBeforeTheHeaderIsNamed) {
  const epdtest::TempDir scratch;
  // The three bytes of the mark stand before the header, so the first line no longer matches it,
  // although most editors would show nothing odd.
  std::ofstream(scratch / "bom.trace") << "\xEF\xBB\xBF# epd-sim trace 1\n0 setup -> 0\n";
  const ToolRun run = replay_tool(scratch.path(), (scratch / "bom.trace").string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "epd-replay: " + (scratch / "bom.trace").string() +
                         ":1: not a trace: the header comes after a UTF-8 byte-order mark (EF BB "
                         "BF); save the file without it\n");
}

// On a controller that keeps its red memory, the demo's clock leaves ghosts at each of
// its ten changing values; on one that copies it, none.
TEST(Replay, TheDemosClockLeavesTenGhostReportsOnlyWhenTheRedMemoryIsKept) {
  const epdtest::TempDir scratch;
  epdtest::traced_demo_run(scratch / "demo.trace");
  const std::string trace = (scratch / "demo.trace").string();
  const ToolRun kept = replay_tool(scratch.path(), trace + " --partial keep");
  EXPECT_EQ(kept.status, 1);
  // Ten reports, one to a line, and the line that counts them make eleven.
  EXPECT_EQ(std::count(kept.err.begin(), kept.err.end(), '\n'), 11) << kept.err;
  EXPECT_NE(kept.err.find("10 reports (10 of ghosts)"), std::string::npos) << kept.err;
  const ToolRun copied = replay_tool(scratch.path(), trace + " --partial copy");
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(copied.err.find("ghost"), std::string::npos) << copied.err;
  // With no --partial option the panel does not object either, as with copy.
  EXPECT_EQ(replay_tool(scratch.path(), trace).status, 0);
}

TEST(Replay, UsageGoesToStandardOutputAndABadOptionIsNamed) {
  const epdtest::TempDir scratch;
  const ToolRun help = replay_tool(scratch.path(), "--help");
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match just the start, so this tests that the help
  // begins with the usage line.
  EXPECT_EQ(help.out.rfind("usage: epd-replay TRACE", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  // No run.trace exists in the scratch directory, yet the message names the option: options are
  // checked before the trace is opened.
  const ToolRun bad = replay_tool(scratch.path(), "run.trace --frames x");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "epd-replay: unknown option '--frames' (see --help)\n");
  const ToolRun model = replay_tool(scratch.path(), "--partial kept run.trace");
  // The message names the value given and the two it may be, so a near miss such as "kept" is not
  // taken for "keep".
  EXPECT_EQ(model.err, "epd-replay: --partial takes copy or keep, not 'kept' (see --help)\n");
}

}  // namespace
