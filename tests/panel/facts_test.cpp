// The facts header against the panel's own numbers, stated here independently: the bytes
// the panel takes, its lines and its geometry.
#include <gtest/gtest.h>

#include <cstdint>

#include "panel/facts.h"

namespace {

struct Byte {
  const char* name;
  unsigned value;
  unsigned expected;
};

// The expected values are written out by hand, so a changed macro cannot carry its own test along.
// The last row is 249, 0x00F9, whose high byte is zero; row 300, 0x012C, lies past the panel's 250
// rows and gives a high byte that is not.
const Byte kBytes[] = {
    {"full refresh", EPD_UPDATE_FULL, 0xF7},
    {"fast refresh", EPD_UPDATE_FAST, 0xC7},
    {"base-map refresh", EPD_UPDATE_BASE_MAP, 0xF4},
    {"partial refresh", EPD_UPDATE_PARTIAL, 0xFF},
    {"load for the fast refresh", EPD_UPDATE_LOAD_FAST, 0xB1},
    {"load for the written temperature", EPD_UPDATE_LOAD_WRITTEN, 0x91},
    {"data entry of the full initialisation", EPD_ENTRY_X_DOWN_Y_UP, 0x02},
    {"data entry of the drawing initialisation", EPD_ENTRY_X_UP_Y_DOWN, 0x01},
    {"last row, low byte", EPD_ROW_LOW(EPD_LAST_ROW), 0xF9},
    {"last row, high byte", EPD_ROW_HIGH(EPD_LAST_ROW), 0x00},
    {"row 300, low byte", EPD_ROW_LOW(300), 0x2C},
    {"row 300, high byte", EPD_ROW_HIGH(300), 0x01},
    {"red ink", EPD_INK_RED_RGB, 0xC8102E},
};

TEST(PanelFacts, NamedBytesAreThePanelsOwn) {
  // EXPECT lets the loop go on after a mismatch, so one run names each wrong byte.
  for (const Byte& b : kBytes) {
    EXPECT_EQ(b.value, b.expected) << b.name;
  }
}

TEST(PanelFacts, LinesAndGeometry) {
  EXPECT_EQ(PIN_CS, 10);
  EXPECT_EQ(PIN_RST, 0);
  EXPECT_EQ(PIN_DC, 6);
  EXPECT_EQ(PIN_BUSY, 5);
  EXPECT_EQ(EPD_WIDTH, 122);
  EXPECT_EQ(EPD_HEIGHT, 250);
  // 122 pixels fill 15.25 bytes, rounded up to 16; 16 x 250 rows make the plane's 4000.
  EXPECT_EQ(EPD_ROW_BYTES, 16);
  EXPECT_EQ(EPD_PLANE_BYTES, 4000);
  EXPECT_EQ(EPD_SPI_CLOCK_HZ, 8000000);
}

}  // namespace
