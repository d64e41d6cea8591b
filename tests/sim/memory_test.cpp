// The memory model: where each data byte lands, how the counters step and wrap, and what
// happens to bytes addressed outside the memory.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "panel/facts.h"
#include "tests/support/panel_script.h"

namespace {

using epdsim::ReportKind;
using epdtest::Stream;

struct Address {
  int x;
  int y;
};

struct EntryCase {
  const char* name;
  std::uint8_t mode;
  std::uint8_t x_start, x_end;
  std::uint8_t y_start, y_end;
  std::vector<Address> path;  // where bytes 1, 2, ... land; the last is back at the start
};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.name;
}

class CounterWalk : public ::testing::TestWithParam<EntryCase> {};

// Bytes that read the same in both bit orders, so only their address matters here.
constexpr std::uint8_t kPalindromes[] = {0x81, 0x42, 0x24, 0x18, 0xC3, 0x3C};

TEST_P(CounterWalk, BytesLandAtTheCountersWhichStepAndWrapInsideTheWindow) {
  const EntryCase& c = GetParam();
  Stream s;
  s.send(EPD_CMD_DATA_ENTRY, {c.mode});
  s.send(EPD_CMD_X_WINDOW, {c.x_start, c.x_end});
  s.send(EPD_CMD_Y_WINDOW, {c.y_start, 0, c.y_end, 0});
  s.move_to(c.path[0].x, c.path[0].y);
  s.command(EPD_CMD_WRITE_BLACK);
  for (std::size_t i = 0; i < c.path.size(); ++i) {
    const auto& r = s.panel().registers();
    ASSERT_EQ(r.x_counter, c.path[i].x) << "before byte " << i;
    ASSERT_EQ(r.y_counter, c.path[i].y) << "before byte " << i;
    s.data(kPalindromes[i]);
    EXPECT_EQ(s.panel().black_memory()[static_cast<std::size_t>(c.path[i].y * 16 + c.path[i].x)],
              kPalindromes[i]);
  }
  EXPECT_TRUE(s.panel().reports().empty());
}

INSTANTIATE_TEST_SUITE_P(
    AllEntryModes, CounterWalk,
    ::testing::Values(
        EntryCase{"XupYupXfirst", 0x03, 2, 3, 5, 6, {{2, 5}, {3, 5}, {2, 6}, {3, 6}, {2, 5}}},
        EntryCase{"XdownYupXfirst", 0x02, 3, 2, 5, 6, {{3, 5}, {2, 5}, {3, 6}, {2, 6}, {3, 5}}},
        EntryCase{"XupYdownXfirst", 0x01, 2, 3, 6, 5, {{2, 6}, {3, 6}, {2, 5}, {3, 5}, {2, 6}}},
        EntryCase{"XdownYdownXfirst", 0x00, 3, 2, 6, 5, {{3, 6}, {2, 6}, {3, 5}, {2, 5}, {3, 6}}},
        EntryCase{"XupYupYfirst", 0x07, 2, 3, 5, 6, {{2, 5}, {2, 6}, {3, 5}, {3, 6}, {2, 5}}},
        EntryCase{"XdownYdownYfirst", 0x04, 3, 2, 6, 5, {{3, 6}, {3, 5}, {2, 6}, {2, 5}, {3, 6}}},
        // A counter that starts inside the window but away from its start runs on to the end.
        EntryCase{
            "StartMidWindow", 0x03, 0, 2, 0, 1, {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 0}}}),
    [](const auto& info) { return info.param.name; });

struct BitOrderCase {
  const char* name;
  std::uint8_t mode;
  int black_column;  // the pixel column of byte column 4 that 0x7F blackens
};

void PrintTo(const BitOrderCase& c, std::ostream* os) {
  *os << c.name;
}

class BitOrder : public ::testing::TestWithParam<BitOrderCase> {};

TEST_P(BitOrder, TheByteIsLaidDownInTheScanDirection) {
  const BitOrderCase& c = GetParam();
  Stream s;
  s.send(EPD_CMD_DATA_ENTRY, {c.mode});
  s.move_to(4, 10);
  s.send(EPD_CMD_WRITE_BLACK, {0x7F});  // one black pixel: the most significant bit
  for (int column = 32; column < 40; ++column) {
    EXPECT_EQ(epdsim::memory_bit(s.panel().black_memory(), column, 10), column != c.black_column)
        << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, BitOrder,
                         ::testing::Values(BitOrderCase{"XIncrement", 0x03, 32},
                                           BitOrderCase{"XDecrement", 0x02, 39}),
                         [](const auto& info) { return info.param.name; });

TEST(Memory, AWholeWindowOfBytesBringsTheCountersBackToTheStart) {
  for (std::uint8_t mode : {0x02, 0x01}) {
    Stream s;
    s.send(EPD_CMD_DATA_ENTRY, {mode});
    const bool x_up = mode & 1;
    s.send(EPD_CMD_X_WINDOW,
           {static_cast<std::uint8_t>(x_up ? 0 : 15), static_cast<std::uint8_t>(x_up ? 15 : 0)});
    s.send(EPD_CMD_Y_WINDOW, x_up ? std::initializer_list<std::uint8_t>{0xF9, 0, 0, 0}
                                  : std::initializer_list<std::uint8_t>{0, 0, 0xF9, 0});
    s.move_to(x_up ? 0 : 15, x_up ? 249 : 0);
    s.fill(EPD_CMD_WRITE_RED, 0x5A);
    EXPECT_EQ(s.panel().registers().x_counter, x_up ? 0 : 15);
    EXPECT_EQ(s.panel().registers().y_counter, x_up ? 249 : 0);
    for (std::uint8_t byte : s.panel().red_memory()) {
      ASSERT_EQ(byte, 0x5A);  // its own bit reversal: both directions store it alike
    }
    EXPECT_TRUE(s.panel().reports().empty());
  }
}

TEST(Memory, CountersOutsideTheMemoryDropTheBytesAndSayWhere) {
  struct Case {
    const char* name;
    int x, y;
  };
  for (const Case& c :
       {Case{"column 16", 16, 3}, Case{"row 250", 3, 250}, Case{"row 300", 0, 300}}) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.move_to(c.x, c.y);
    s.send(EPD_CMD_WRITE_BLACK, {0x00});
    for (std::uint8_t byte : s.panel().black_memory()) {
      ASSERT_EQ(byte, 0xFF);  // nothing written anywhere
    }
    ASSERT_EQ(s.panel().reports().size(), 1u);
    const epdsim::Report& r = s.panel().reports()[0];
    EXPECT_EQ(r.kind, ReportKind::kOutsideMemory);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.command, EPD_CMD_WRITE_BLACK);
  }
}

TEST(Memory, CountersWrapModuloTheirWidthAndLeaveTheMemory) {
  Stream s;
  // X counts down from byte column 0 in a window that ends at 15: it wraps to 255.
  s.send(EPD_CMD_DATA_ENTRY, {0x00});
  s.send(EPD_CMD_X_WINDOW, {0, 15});
  s.send(EPD_CMD_Y_WINDOW, {0, 0, 5, 0});
  s.move_to(0, 0);
  s.send(EPD_CMD_WRITE_BLACK, {0x00, 0x00});
  EXPECT_EQ(s.panel().registers().x_counter, 254);
  // Y counts down from row 0 past its window: 9-bit wrap to 511.
  s.send(EPD_CMD_X_WINDOW, {0, 0});
  s.move_to(0, 0);
  s.send(EPD_CMD_WRITE_BLACK, {0x00, 0x00});
  EXPECT_EQ(s.panel().registers().y_counter, 510);
  EXPECT_EQ(s.panel().black_memory()[0], 0x00);  // the first byte of each burst landed
  ASSERT_EQ(s.panel().reports().size(), 2u);
  EXPECT_EQ(s.panel().reports()[0].x, 255);
  EXPECT_EQ(s.panel().reports()[1].y, 511);
}

TEST(Memory, WindowsBeyondTheMemoryAreNoFaultByThemselves) {
  Stream s;
  s.send(EPD_CMD_X_WINDOW, {0x0A, 0x03});
  s.send(EPD_CMD_Y_WINDOW, {0x3E, 0xF9, 0x1E, 0xF9});  // rows 318 to 286
  EXPECT_EQ(s.panel().registers().y_start, 318);
  EXPECT_EQ(s.panel().registers().y_end, 286);
  EXPECT_TRUE(s.panel().reports().empty());
}

TEST(Memory, ARunOfBytesOutsideTheMemoryIsOneReportWithItsCount) {
  Stream s;
  s.move_to(0, 260);
  s.command(EPD_CMD_WRITE_BLACK);
  for (int i = 0; i < 32; ++i) {
    s.data(0x00);
  }
  ASSERT_EQ(s.panel().reports().size(), 1u);
  EXPECT_EQ(s.panel().reports()[0].count, 32u);
}

}  // namespace
