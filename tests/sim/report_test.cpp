// Every report the panel makes, each provoked by a small hand-made byte stream.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "panel/facts.h"
#include "sim/report.h"
#include "tests/support/panel_script.h"

namespace {

using epdsim::ReportKind;
using epdtest::Stream;

// One row of the table below: a script run on a fresh panel, and the single report it must leave.
// In the scripts C and D send a command or data byte in hexadecimal, X a byte without chip select,
// rst0 and rst1 move the reset line, and busy lets the panel finish its work.
struct ReportCase {
  const char* name;
  const char* script;
  ReportKind kind;
  // 0 when no command has been taken yet, or when a reset has dropped the one that was open.
  std::uint8_t command;  // the command the report names
  // Repeats the command where no single data byte is at fault, as with too few data or a missing
  // control byte.
  std::uint8_t byte;     // the offending byte
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReportCase. Without it a failure would print the raw bytes of the struct, which are mostly
// pointers.
void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

std::string all(const std::vector<epdsim::Report>& reports) {
  std::string text;
  for (const epdsim::Report& r : reports) {
    text += epdsim::describe(r) + "\n";
  }
  return text;
}

class EachReport : public ::testing::TestWithParam<ReportCase> {};

// The count of one matters as much as the kind: in "C99 D01 D02" the two data bytes after the
// unknown command must not add reports of their own.
TEST_P(EachReport, IsMadeOnceWithWhatWentWrong) {
  const ReportCase& c = GetParam();
  Stream s;
  s.run(c.script);
  const auto& reports = s.panel().reports();
  // An ASSERT, because the lines below index the first element and an empty list would be read out
  // of bounds.
  ASSERT_EQ(reports.size(), 1u) << all(reports);
  EXPECT_EQ(reports[0].kind, c.kind) << epdsim::describe(reports[0]);
  EXPECT_EQ(reports[0].command, c.command);
  EXPECT_EQ(reports[0].byte, c.byte);
  EXPECT_FALSE(epdsim::describe(reports[0]).empty());
}

// The last argument turns each row's name into part of a test name, so names must be unique and
// hold only letters, digits or underscores. To trace one row: in "C11 D03 D01" command 0x11 takes
// a single data byte, so D01 is the one too many and the report carries 0x11 and 0x01.
INSTANTIATE_TEST_SUITE_P(
    Streams, EachReport,
    ::testing::Values(
        ReportCase{"ByteWithoutChipSelect", "X12", ReportKind::kNoChipSelect, 0, 0x12},
        ReportCase{"ByteInReset", "rst0 C12", ReportKind::kInReset, 0, 0x12},
        ReportCase{"ByteWhileAsleep", "C10 D01 C12", ReportKind::kAsleep, 0x10, 0x12},
        ReportCase{"ByteWhileAsleepInTheSecondMode", "C10 D03 C12", ReportKind::kAsleep, 0x10,
                   0x12},
        ReportCase{"ByteWhileBusy", "C12 C11", ReportKind::kBusy, 0x12, 0x11},
        ReportCase{"MemoryByteDuringARefresh", "C22 DF7 C24 C20 D00", ReportKind::kBusy, 0x20,
                   0x00},
        ReportCase{"UpdateWithNoControlByteSincePowerUp", "C20", ReportKind::kNoUpdateControl, 0x20,
                   0x20},
        ReportCase{"UpdateWithNoControlByteSinceTheSoftwareReset", "C22 DC7 C12 busy C20",
                   ReportKind::kNoUpdateControl, 0x20, 0x20},
        ReportCase{"UpdateWithNoControlByteSinceTheResetPulse", "C22 DC7 rst0 rst1 busy C20",
                   ReportKind::kNoUpdateControl, 0x20, 0x20},
        ReportCase{"UnknownCommand", "C99 D01 D02", ReportKind::kUnknownCommand, 0x99, 0x99},
        ReportCase{"TooManyData", "C11 D03 D01", ReportKind::kTooManyData, 0x11, 0x01},
        ReportCase{"DataForACommandWithout", "C12 busy D00", ReportKind::kTooManyData, 0x12, 0x00},
        ReportCase{"TooFewDataAtTheNextCommand", "C44 D00 C11 D03", ReportKind::kTooFewData, 0x44,
                   0x44},
        ReportCase{"TooFewDataAtAReset", "C45 D00 D00 rst0 rst1", ReportKind::kTooFewData, 0x45,
                   0x45},
        ReportCase{"DataWithNoCommand", "D55", ReportKind::kStrayData, 0, 0x55},
        ReportCase{"DataAfterAResetDroppedTheWrite", "C24 D00 rst0 rst1 busy D00",
                   ReportKind::kStrayData, 0, 0x00},
        ReportCase{"MemoryByteOutsideTheMemory", "C4E D10 C24 DFF", ReportKind::kOutsideMemory,
                   0x24, 0xFF}),
    [](const auto& info) { return info.param.name; });

// 0x44 takes two data bytes and gets one before C11 arrives. It is the next command that closes
// the short one, so without C11 there would be nothing to report yet.
TEST(Reports, ACommandThatCameShortIsNotApplied) {
  Stream s;
  s.run("C44 D07 C11");
  EXPECT_EQ(s.panel().registers().x_start, epdsim::kRegisterDefaults.x_start);
  EXPECT_EQ(s.panel().reports()[0].expected, 2);
  EXPECT_EQ(s.panel().reports()[0].received, 1);
}

// The register alone could stay put because the bytes were never noticed, so each script must also
// leave a report.
TEST(Reports, IgnoredBytesChangeNothing) {
  struct Case {
    const char* name;
    const char* script;
  };
  // Case is spelled out for each element because a range-for over a braced list has to deduce one
  // common type from it.
  for (const Case& c : {Case{"unselected", "X11 X00"}, Case{"in reset", "rst0 C11 D00 rst1"},
                        Case{"asleep", "C10 D01 C11 D00"}, Case{"busy", "C12 C11 D00"},
                        Case{"unknown", "C99 D00"}}) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.run(c.script);
    EXPECT_EQ(s.panel().registers().data_entry, epdsim::kRegisterDefaults.data_entry);
    EXPECT_FALSE(s.panel().reports().empty());
  }
}

// Reports in a row of one kind about one command are one report with a count; a good byte,
// another kind or another command starts a new one.
struct RunCase {
  const char* name;
  const char* script;
  // The expected reports in order, each as the command it names and how many times it was made.
  std::vector<std::pair<std::uint8_t, std::uint64_t>> commands_and_counts;
};

// In the first row the three X bytes differ yet merge into one report with count 3, since the byte
// itself is not compared. C11 D03 is good and ends the run, so X04 opens a second report, which
// now names 0x11 as the latest command.
const RunCase kRunCases[] = {
    {"repeats, then a good byte", "X00 X01 X02 C11 D03 X04", {{0x00, 3}, {0x11, 1}}},
    {"one unknown command twice", "C99 C99", {{0x99, 2}}},
    {"two unknown commands", "C99 C98", {{0x99, 1}, {0x98, 1}}},
};

TEST(Reports, RunsOfTheSameReportAreCountedInOne) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.run(c.script);
    const auto& reports = s.panel().reports();
    // Stops here on a mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(reports.size(), c.commands_and_counts.size()) << all(reports);
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].command, c.commands_and_counts[i].first) << i;
      EXPECT_EQ(reports[i].count, c.commands_and_counts[i].second) << i;
    }
  }
  Stream s;
  s.run("X00 X01 X02");
  EXPECT_NE(epdsim::describe(s.panel().reports()[0]).find("3 times"), std::string::npos);
}

TEST(Reports, AllSixteenCommandsWithTheirDataMakeNoReport) {
  Stream s;
  // The order matters: busy follows the reset, 0x12 and 0x20 so that no byte arrives too early,
  // 0x22 gives the control byte that 0x20 needs, and 0x10 comes last because a sleeping panel
  // reports whatever is sent after it.
  s.run(
      "rst0 rst1 busy C12 busy C01 DF9 D00 D00 C11 D03 C18 D80 C1A D64 D00 C21 D00 D80 C3C D05 "
      "C44 D00 D0F C45 D00 D00 DF9 D00 C4E D00 C4F D00 D00 C24 D00 C26 D00 C22 DF7 C20 busy "
      "C10 D01");
  EXPECT_TRUE(s.panel().reports().empty()) << all(s.panel().reports());
  // Shows that the script was obeyed to its last command, not merely that nothing was reported.
  EXPECT_TRUE(s.panel().asleep());
}

}  // namespace
