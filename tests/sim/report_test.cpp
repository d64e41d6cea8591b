// Every report the panel makes, each provoked by a small hand-made byte stream.
#include <gtest/gtest.h>

#include "panel/facts.h"
#include "sim/report.h"
#include "tests/sim/stream.h"

namespace {

using epdsim::ReportKind;
using simtest::Stream;

struct ReportCase {
  const char* name;
  const char* script;
  ReportKind kind;
  std::uint8_t command;  // the command the report names
  std::uint8_t byte;     // the offending byte
};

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

TEST_P(EachReport, IsMadeOnceWithWhatWentWrong) {
  const ReportCase& c = GetParam();
  Stream s;
  s.run(c.script);
  const auto& reports = s.panel().reports();
  ASSERT_EQ(reports.size(), 1u) << all(reports);
  EXPECT_EQ(reports[0].kind, c.kind) << epdsim::describe(reports[0]);
  EXPECT_EQ(reports[0].command, c.command);
  EXPECT_EQ(reports[0].byte, c.byte);
  EXPECT_FALSE(epdsim::describe(reports[0]).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, EachReport,
    ::testing::Values(
        ReportCase{"ByteWithoutChipSelect", "X12", ReportKind::kNoChipSelect, 0, 0x12},
        ReportCase{"ByteInReset", "R0 C12", ReportKind::kInReset, 0, 0x12},
        ReportCase{"ByteWhileAsleep", "C10 D01 C12", ReportKind::kAsleep, 0x10, 0x12},
        ReportCase{"ByteWhileBusy", "C12 C11", ReportKind::kBusy, 0x12, 0x11},
        ReportCase{"MemoryByteDuringARefresh", "C24 C20 D00", ReportKind::kBusy, 0x20, 0x00},
        ReportCase{"UnknownCommand", "C99 D01 D02", ReportKind::kUnknownCommand, 0x99, 0x99},
        ReportCase{"TooManyData", "C11 D03 D01", ReportKind::kTooManyData, 0x11, 0x01},
        ReportCase{"DataForACommandWithout", "C12 W D00", ReportKind::kTooManyData, 0x12, 0x00},
        ReportCase{"TooFewDataAtTheNextCommand", "C44 D00 C11 D03", ReportKind::kTooFewData, 0x44,
                   0x44},
        ReportCase{"TooFewDataAtAReset", "C45 D00 D00 R0 R1", ReportKind::kTooFewData, 0x45, 0x45},
        ReportCase{"DataWithNoCommand", "D55", ReportKind::kStrayData, 0, 0x55},
        ReportCase{"DataAfterAResetDroppedTheWrite", "C24 D00 R0 R1 W D00", ReportKind::kStrayData,
                   0, 0x00},
        ReportCase{"MemoryByteOutsideTheMemory", "C4E D10 C24 DFF", ReportKind::kOutsideMemory,
                   0x24, 0xFF}),
    [](const auto& info) { return info.param.name; });

TEST(Reports, ACommandThatCameShortIsNotApplied) {
  Stream s;
  s.run("C44 D07 C11");
  EXPECT_EQ(s.panel().registers().x_start, epdsim::kRegisterDefaults.x_start);
  EXPECT_EQ(s.panel().reports()[0].expected, 2);
  EXPECT_EQ(s.panel().reports()[0].received, 1);
}

TEST(Reports, IgnoredBytesChangeNothing) {
  struct Case {
    const char* name;
    const char* script;
  };
  for (const Case& c : {Case{"unselected", "X11 X00"}, Case{"in reset", "R0 C11 D00 R1"},
                        Case{"asleep", "C10 D01 C11 D00"}, Case{"busy", "C12 C11 D00"},
                        Case{"unknown", "C99 D00"}}) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.run(c.script);
    EXPECT_EQ(s.panel().registers().data_entry, epdsim::kRegisterDefaults.data_entry);
    EXPECT_FALSE(s.panel().reports().empty());
  }
}

TEST(Reports, RepeatsInARowAreCountedInOneReportAndAGoodByteEndsTheRun) {
  Stream s;
  s.run("X00 X01 X02 C11 D03 X04");
  ASSERT_EQ(s.panel().reports().size(), 2u);
  EXPECT_EQ(s.panel().reports()[0].count, 3u);
  EXPECT_EQ(s.panel().reports()[1].count, 1u);
  EXPECT_NE(epdsim::describe(s.panel().reports()[0]).find("3 times"), std::string::npos);
}

TEST(Reports, AllSixteenCommandsWithTheirDataMakeNoReport) {
  Stream s;
  s.run(
      "R0 R1 W C12 W C01 DF9 D00 D00 C11 D03 C18 D80 C1A D64 D00 C21 D00 D80 C3C D05 "
      "C44 D00 D0F C45 D00 D00 DF9 D00 C4E D00 C4F D00 D00 C24 D00 C26 D00 C22 DF7 C20 W "
      "C10 D01");
  EXPECT_TRUE(s.panel().reports().empty()) << all(s.panel().reports());
  EXPECT_TRUE(s.panel().asleep());
}

}  // namespace
