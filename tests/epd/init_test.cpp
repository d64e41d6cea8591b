// Initialisation, refresh triggers, deep sleep and the white screen, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epd/2in13_epd.h"
#include "tests/support/panel_stream.h"
#include "tests/support/scripted_busy.h"

namespace {

using epdtest::split;
using epdtest::tokens;

class InitTest : public ::testing::Test {
 protected:
  void SetUp() override { epdtest::reset_board(); }
  // The deep sleep test returns with its local busy script still attached, so it is detached here
  // before the next test uses the board.
  void TearDown() override { epdsim::Board::instance().attach(nullptr); }
};

struct Sequence {
  const char* name;
  void (*run)();
  // Tokens separated by spaces. C and D carry a command or data byte in hex, so C22 DF7 is command
  // 0x22 with data 0xF7; busy is a wait on the busy line.
  const char* expected;
};

// Goes in front of every kSequences entry. Without the trailing space its last xms10 would fuse
// with the entry's first token.
const char* const kResetPulse = "rst0 xms10 rst1 xms10 ";

// The drawing entry sends C11 D01 instead of D02 and gives the C44 and C45 ranges the other way
// round: D00 D0F against D0F D00.
const Sequence kSequences[] = {
    {"full initialisation", EPD_HW_Init,
     "busy C12 busy C01 delay10 DF9 delay10 D00 delay10 D00 C11 D02 C44 D0F D00 "
     "C45 D00 D00 DF9 D00 C4E D0F C4F D00 D00 C3C D05 C21 D00 D80 C18 D80 busy"},
    {"fast initialisation", EPD_HW_Init_Fast,
     "C12 busy C01 D27 D01 D00 C11 D02 C44 D0F D00 C45 D00 D00 DF9 D00 C18 D80 "
     "C22 DB1 C20 busy C4E D0F C4F D00 D00 C1A D64 D00 C22 D91 C20 busy"},
    {"drawing initialisation", EPD_HW_Init_GUI,
     "busy C12 busy C01 xms10 DF9 xms10 D00 xms10 D00 C11 D01 C44 D00 D0F "
     "C45 DF9 D00 D00 D00 C3C D05 C18 D80 C4E D00 C4F DF9 D00 busy"},
};

TEST_F(InitTest, EachInitialisationSendsItsSequence) {
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.name);
    epdtest::reset_board();
    s.run();
    EXPECT_EQ(tokens(epdtest::events()), split(std::string(kResetPulse) + s.expected));
    EXPECT_TRUE(epdtest::framing_faults(epdtest::events()).empty());
  }
}

const Sequence kTriggers[] = {
    {"full", EPD_Update, "C22 DF7 C20 busy"},
    {"fast", EPD_Update_Fast, "C22 DC7 C20 busy"},
    {"base map", EPD_Update_BaseMap, "C22 DF4 C20 busy"},
    {"partial", EPD_Part_Update, "C22 DFF C20 busy"},
    {"deep sleep", EPD_DeepSleep, "C10 D01 xms100"},
};

TEST_F(InitTest, TriggersAndDeepSleepSendTheirBytes) {
  for (const Sequence& s : kTriggers) {
    SCOPED_TRACE(s.name);
    epdtest::reset_board();
    s.run();
    EXPECT_EQ(tokens(epdtest::events()), split(s.expected));
  }
}

TEST_F(InitTest, EachTriggerReturnsOnlyWhenTheBusyLineHasFallen) {
  for (const Sequence& s : kTriggers) {
    // Deep sleep has no busy wait, so it would make no reads and fail the count below.
    if (std::string(s.name) == "deep sleep") {
      continue;
    }
    SCOPED_TRACE(s.name);
    epdtest::reset_board();
    epdtest::ScriptedBusy busy(5);
    epdsim::Board::instance().attach(&busy);
    s.run();
    epdsim::Board::instance().attach(nullptr);
    const auto& events = epdtest::events();
    int reads = 0;
    for (const auto& e : events) {
      reads += e.call == epdsim::Call::kRead;
    }
    // Five high reads and the low one that ends the wait. The next check shows that nothing was
    // sent after it.
    EXPECT_EQ(reads, 6);
    ASSERT_EQ(events.back().call, epdsim::Call::kRead);
    EXPECT_EQ(events.back().result, 0);
  }
}

TEST_F(InitTest, DeepSleepDoesNotWaitForABusyPanel) {
  // With the line held high, returning at all shows that nothing waited for it to fall; the loop
  // also rules out a single read.
  epdtest::ScriptedBusy busy(epdtest::ScriptedBusy::kForever);
  epdsim::Board::instance().attach(&busy);
  EPD_DeepSleep();
  for (const auto& e : epdtest::events()) {
    EXPECT_NE(e.call, epdsim::Call::kRead);
  }
}

TEST_F(InitTest, WhiteScreenBlanksBothMemoriesAfterAnyInitialisation) {
  for (const Sequence& init : kSequences) {
    SCOPED_TRACE(init.name);
    epdtest::reset_board();
    init.run();
    // Leaves only the white screen's own commands to be counted below.
    epdsim::Board::instance().clear_events();
    EPD_WhiteScreen_White();

    const auto commands = epdtest::commands(epdtest::events());
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].command, 0x24);
    // 4000 bytes are 250 rows of 16. White is 0xFF in the black memory but 0x00 in the red one,
    // which takes its picture inverted.
    EXPECT_EQ(commands[0].data, std::vector<std::uint8_t>(4000, 0xFF));
    EXPECT_EQ(commands[1].command, 0x26);
    EXPECT_EQ(commands[1].data, std::vector<std::uint8_t>(4000, 0x00));
    EXPECT_EQ(commands[2].command, 0x22);
    EXPECT_EQ(commands[2].data, std::vector<std::uint8_t>{0xF7});
    EXPECT_EQ(commands[3].command, 0x20);
    EXPECT_EQ(tokens(epdtest::events()).back(), "busy");
  }
}

}  // namespace
