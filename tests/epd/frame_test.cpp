// Full-frame transfers: plain and aligned rows, the red inversion and the trigger after.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "epd/2in13_epd.h"
#include "tests/support/panel_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Plane = std::array<std::uint8_t, 4000>;

Plane filled(std::uint8_t value) {
  Plane p;
  p.fill(value);
  return p;
}

// The aligned row built bit by bit: six 1 bits, then pixel columns 0 to 121 of the row.
Bytes aligned_reference(const std::uint8_t* row, bool invert) {
  std::array<bool, 128> bits{};
  for (int k = 0; k < 128; ++k) {
    const int c = k - 6;
    bits[k] = c < 0 ? true : (row[c / 8] >> (7 - c % 8)) & 1;
  }
  Bytes out(16, 0);
  for (int k = 0; k < 128; ++k) {
    if (bits[k] != invert) {
      out[k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
    }
  }
  return out;
}

Bytes plane_as_sent(const Plane& plane, bool aligned, bool invert) {
  Bytes out;
  for (int row = 0; row < 250; ++row) {
    const std::uint8_t* p = plane.data() + 16 * row;
    if (aligned) {
      const Bytes sent = aligned_reference(p, invert);
      out.insert(out.end(), sent.begin(), sent.end());
    } else {
      for (int j = 0; j < 16; ++j) {
        out.push_back(static_cast<std::uint8_t>(invert ? ~p[j] : p[j]));
      }
    }
  }
  return out;
}

Plane random_plane(unsigned seed) {
  std::mt19937 rng(seed);
  Plane p;
  for (auto& b : p) {
    b = static_cast<std::uint8_t>(rng());
  }
  return p;
}

using Transfer = void (*)(const std::uint8_t*, const std::uint8_t*);

struct Operation {
  const char* name;
  Transfer run;
  bool aligned;
  std::uint8_t trigger;
};

const Operation kOperations[] = {
    {"EPD_Display", EPD_Display, false, 0xF7},
    {"EPD_WhiteScreen_ALL", EPD_WhiteScreen_ALL, true, 0xF7},
    {"EPD_WhiteScreen_ALL_Fast", EPD_WhiteScreen_ALL_Fast, true, 0xC7},
    {"EPD_SetRAMValue_BaseMap", EPD_SetRAMValue_BaseMap, true, 0xF4},
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { epdtest::reset_board(); }

  std::vector<epdtest::Command> send(const Operation& op, const Plane& black, const Plane& red) {
    epdtest::reset_board();
    op.run(black.data(), red.data());
    return epdtest::commands(epdtest::events());
  }
};

TEST_F(FrameTest, EachOperationSendsBothPlanesThenItsTrigger) {
  const Plane black = random_plane(1);
  const Plane red = random_plane(2);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    const auto commands = send(op, black, red);
    const bool base_map = op.run == EPD_SetRAMValue_BaseMap;
    ASSERT_EQ(commands.size(), base_map ? 5u : 4u);
    EXPECT_EQ(commands[0].command, 0x24);
    EXPECT_EQ(commands[0].data, plane_as_sent(black, op.aligned, false));
    EXPECT_EQ(commands[1].command, 0x26);
    EXPECT_EQ(commands[1].data, plane_as_sent(red, op.aligned, true));
    EXPECT_EQ(commands[2].command, 0x22);
    EXPECT_EQ(commands[2].data, Bytes{op.trigger});
    EXPECT_EQ(commands[3].command, 0x20);
    EXPECT_TRUE(commands[3].data.empty());
    if (base_map) {
      // After its refresh the base map writes the black picture into the red memory.
      EXPECT_EQ(commands[4].command, 0x26);
      EXPECT_EQ(commands[4].data, plane_as_sent(black, true, false));
      EXPECT_NE(epdtest::tokens(epdtest::events()).back(), "busy");
    } else {
      EXPECT_EQ(epdtest::tokens(epdtest::events()).back(), "busy");
    }
    EXPECT_TRUE(epdtest::framing_faults(epdtest::events()).empty());
  }
}

// One picture row, copied into every row, sent as one plane with the other plane white.
struct RowCase {
  const char* name;
  Bytes row;       // one picture row, copied into every row
  bool red_plane;  // sent as the red picture (inverted) or the black one
  Bytes aligned;   // what the aligned operations send for it
  Bytes plain;     // what EPD_Display sends for it
};

Bytes row_of(std::uint8_t first, std::uint8_t rest, std::uint8_t last) {
  Bytes row(16, rest);
  row[0] = first;
  row[15] = last;
  return row;
}

const RowCase kRowCases[] = {
    {"black row all white", Bytes(16, 0xFF), false, Bytes(16, 0xFF), Bytes(16, 0xFF)},
    {"red row all white", Bytes(16, 0xFF), true, Bytes(16, 0x00), Bytes(16, 0x00)},
    {"black row all black", Bytes(16, 0x00), false, row_of(0xFC, 0x00, 0x00), Bytes(16, 0x00)},
    {"red row all red", Bytes(16, 0x00), true, row_of(0x03, 0xFF, 0xFF), Bytes(16, 0xFF)},
    {"black row, first pixel white", row_of(0x80, 0x00, 0x00), false, row_of(0xFE, 0x00, 0x00),
     row_of(0x80, 0x00, 0x00)},
    {"black row, padding bits set", row_of(0x00, 0x00, 0x3F), false, row_of(0xFC, 0x00, 0x00),
     row_of(0x00, 0x00, 0x3F)},
    {"red row, padding bits set", row_of(0x00, 0x00, 0x3F), true, row_of(0x03, 0xFF, 0xFF),
     row_of(0xFF, 0xFF, 0xC0)},
};

// Every 16-byte row of `sent` is `row`.
void expect_rows(const Bytes& sent, const Bytes& row) {
  ASSERT_EQ(sent.size(), 4000u);
  for (int r = 0; r < 250; ++r) {
    ASSERT_EQ(Bytes(sent.begin() + 16 * r, sent.begin() + 16 * r + 16), row) << "row " << r;
  }
}

TEST_F(FrameTest, RowsAreAlignedAndInvertedByteForByte) {
  const Plane white = filled(0xFF);
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    Plane picture;
    for (int row = 0; row < 250; ++row) {
      std::copy(c.row.begin(), c.row.end(), picture.begin() + 16 * row);
    }
    const Plane& black = c.red_plane ? white : picture;
    const Plane& red = c.red_plane ? picture : white;
    for (const Operation& op : kOperations) {
      SCOPED_TRACE(op.name);
      const auto commands = send(op, black, red);
      ASSERT_GE(commands.size(), 2u);
      const Bytes& expected_row = op.aligned ? c.aligned : c.plain;
      // A white picture sends white to the black memory and zeros to the red one.
      const Bytes white_black_row(16, 0xFF);
      const Bytes white_red_row(16, 0x00);
      expect_rows(commands[0].data, c.red_plane ? white_black_row : expected_row);
      expect_rows(commands[1].data, c.red_plane ? expected_row : white_red_row);
      if (op.run == EPD_SetRAMValue_BaseMap) {
        // The base map's third write is the black picture, aligned and not inverted.
        ASSERT_EQ(commands.size(), 5u);
        expect_rows(commands[4].data, c.red_plane ? white_black_row : c.aligned);
      }
    }
  }
}

TEST_F(FrameTest, AlignedRowsDependOnTheirOwnRowOnly) {
  Plane picture = random_plane(3);
  const Bytes before = send(kOperations[1], picture, picture)[0].data;
  picture[16 * 100 + 15] ^= 0x3F;  // padding bits of row 100
  picture[16 * 101] ^= 0x01;       // a pixel of row 101
  const Bytes after = send(kOperations[1], picture, picture)[0].data;
  for (int row = 0; row < 250; ++row) {
    const bool same = std::equal(before.begin() + 16 * row, before.begin() + 16 * row + 16,
                                 after.begin() + 16 * row);
    EXPECT_EQ(same, row != 101) << "row " << row;
  }
}

}  // namespace
