/*
 * Checks how the global canvas record and the two bit planes react to set-up, pixel, window, clear
 * and bitmap calls. CanvasInitTest cases start from a zeroed record and make their own Image_Init
 * calls, while DemoPixelTest cases start from the demo canvas, a white page with the red plane
 * selected. Image, BWimage and RWimage are shared state, so loops that need a blank page clear it
 * again for each case. A 0 bit is ink throughout.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"

namespace gui_test {
namespace {

// Compares data by address, not the bytes it points to, so choosing another plane counts as a
// difference.
bool SameRecord(const GuiImage& a, const GuiImage& b) {
  return a.data == b.data && a.width == b.width && a.height == b.height &&
         a.plane_width == b.plane_width && a.plane_height == b.plane_height &&
         a.colour == b.colour && a.rotate == b.rotate && a.mirror == b.mirror &&
         a.row_bytes == b.row_bytes && a.row_count == b.row_count;
}

// The positions of the zero bits of a plane, as (plane column, plane row).
std::vector<Pixel> ZeroBitPositions(const uint8_t* plane) {
  std::vector<Pixel> out;
  for (int row = 0; row < kPlaneHeight; ++row) {
    // Covers 128 columns, six more than the plane's 122, so a stray write into the padding bits
    // shows up too.
    for (int column = 0; column < kRowBytes * 8; ++column) {
      // The leftmost pixel is the highest bit: column 111 is byte 13 of its row, shifted right by
      // 7 - 7 = 0.
      if (((plane[row * kRowBytes + column / 8] >> (7 - column % 8)) & 1) == 0) {
        out.push_back({column, row});
      }
    }
  }
  return out;
}

bool AllBytes(const uint8_t* plane, uint8_t value) {
  for (int i = 0; i < kPlaneBytes; ++i) {
    if (plane[i] != value) {
      return false;
    }
  }
  return true;
}

using CanvasInitTest = CanvasTest;

TEST_F(CanvasInitTest, RowBytesRoundUpToWholeBytes) {
  struct Case {
    uint16_t width, height, row_bytes;
  };
  // Width 129 needs 17 bytes per row, and 17 x 250 = 4250 would exceed the 4000-byte plane and be
  // ignored, so that case uses 200 rows.
  for (const Case& c : {Case{122, 250, 16}, Case{128, 250, 16}, Case{129, 200, 17}, Case{8, 250, 1},
                        Case{1, 1, 1}}) {
    SCOPED_TRACE(c.width);
    Image_Init(BWimage, c.width, c.height, 0, 255);
    EXPECT_EQ(Image.row_bytes, c.row_bytes);
    EXPECT_EQ(Image.row_count, c.height);
    EXPECT_EQ(Image.plane_width, c.width);
    EXPECT_EQ(Image.plane_height, c.height);
  }
}

TEST_F(CanvasInitTest, RotationChoosesLogicalGeometry) {
  struct Case {
    uint16_t rotate, width, height;
  };
  // The planes stay 122 x 250, and 90 and 270 swap the logical sides. 45 is no valid rotation, yet
  // Image_Init is expected to store it and swap the sides as well.
  for (const Case& c : {Case{0, 122, 250}, Case{90, 250, 122}, Case{180, 122, 250},
                        Case{270, 250, 122}, Case{45, 250, 122}}) {
    SCOPED_TRACE(c.rotate);
    Image_Init(BWimage, 122, 250, c.rotate, 7);
    EXPECT_EQ(Image.width, c.width);
    EXPECT_EQ(Image.height, c.height);
    EXPECT_EQ(Image.rotate, c.rotate);
    EXPECT_EQ(Image.mirror, 1);
    EXPECT_EQ(Image.colour, 7);
  }
}

TEST_F(CanvasInitTest, DemoCallsLeaveTheSecondPlaneAsTarget) {
  Image_Init(BWimage, 122, 250, 270, 255);
  Image_Init(RWimage, 122, 250, 270, 255);
  EXPECT_EQ(Image.data, RWimage);
  EXPECT_EQ(Image.width, 250);
  EXPECT_EQ(Image.height, 122);
  EXPECT_EQ(Image.plane_width, 122);
  EXPECT_EQ(Image.plane_height, 250);
  EXPECT_EQ(Image.colour, 255);
  EXPECT_EQ(Image.rotate, 270);
  EXPECT_EQ(Image.mirror, 1);
  EXPECT_EQ(Image.row_bytes, 16);
  EXPECT_EQ(Image.row_count, 250);
}

TEST_F(CanvasInitTest, GeometryLargerThanAPlaneIsIgnored) {
  Image_Init(BWimage, 122, 250, 270, 255);
  const GuiImage before = Image;
  // Each size needs more than 4000 bytes, such as 17 x 250 = 4250 or 16 x 251 = 4016. In 16 bits
  // 65535 + 7 would wrap to 6 and give 0 bytes per row, which would seem to fit.
  for (const std::array<uint16_t, 2>& size :
       {std::array<uint16_t, 2>{129, 250}, {122, 251}, {65535, 65535}, {8, 4001}}) {
    SCOPED_TRACE(size[0]);
    Image_Init(RWimage, size[0], size[1], 0, 1);
    EXPECT_TRUE(SameRecord(Image, before));
  }
  Image_Init(RWimage, 128, 250, 0, 1);  // exactly 4000 bytes
  EXPECT_EQ(Image.data, RWimage);
  EXPECT_EQ(Image.row_bytes, 16);
  EXPECT_EQ(Image.width, 128);
  Gui_Clear(0);
  EXPECT_TRUE(AllBytes(BWimage, 0));
}

TEST_F(CanvasInitTest, InvalidRotationDrawsNothingUntilAValidOneIsSet) {
  for (uint16_t rotate : {45, 1, 91, 271, 300, 360, 65535}) {
    SCOPED_TRACE(rotate);
    Image_Init(BWimage, 122, 250, rotate, 255);
    EXPECT_EQ(Image.rotate, rotate);
    // The clear still fills the planes under a bad rotation, and each later pass needs it because
    // the one before left a pixel marked.
    Gui_Clear(255);
    Gui_ClearWindows(0, 0, 250, 122, 0);
    EXPECT_EQ(ZeroBits(BWimage), 0);
    Gui_SetRotate(270);
    Gui_SetPixel(0, 0, 0);
    // Logical (0, 0) is plane column 121, row 249: byte 249 x 16 + 15 = 3999, mask 0x80 >> 1 =
    // 0x40, and 0xFF without that bit is 0xBF.
    EXPECT_EQ(BWimage[3999], 0xBF);
  }
}

TEST_F(CanvasInitTest, InvalidMirrorInTheRecordDrawsNothing) {
  Image_Init(BWimage, 122, 250, 270, 255);
  Gui_Clear(255);
  for (uint16_t mirror : {4, 5, 255, 65535}) {
    Image.mirror = mirror;  // only a direct write can put it there
    Gui_ClearWindows(0, 0, 250, 122, 0);
    EXPECT_EQ(ZeroBits(BWimage), 0) << mirror;
  }
}

TEST_F(CanvasInitTest, NothingIsWrittenBeforeInit) {
  // 0x5A mixes 0 and 1 bits, so neither a fill with 255 nor a copy of the zero bitmap could pass
  // unnoticed.
  std::memset(BWimage, 0x5A, sizeof BWimage);
  std::memset(RWimage, 0x5A, sizeof RWimage);
  const std::array<uint8_t, kPlaneBytes> bitmap{};
  Gui_Clear(255);
  Gui_DrawBitMap(bitmap.data());
  Gui_SetPixel(0, 0, 0);
  Gui_ClearWindows(0, 0, 10, 10, 255);
  EXPECT_TRUE(AllBytes(BWimage, 0x5A));
  EXPECT_TRUE(AllBytes(RWimage, 0x5A));
}

TEST_F(CanvasInitTest, PixelLandsWhereRotationAndMirrorSendIt) {
  struct Case {
    uint16_t rotate;
    uint8_t mirror;
    Pixel plane;  // (plane column, plane row) of logical (10, 20)
  };
  // Mirror acts on the plane position after rotation: 270 sends (10, 20) to column 20, row 249 -
  // 10 = 239, and mirror 1 turns the column into 121 - 20 = 101.
  const Case cases[] = {
      {0, 0, {10, 20}},     {0, 1, {111, 20}},    {0, 2, {10, 229}},   {0, 3, {111, 229}},
      {90, 0, {101, 10}},   {90, 1, {20, 10}},    {90, 2, {101, 239}}, {90, 3, {20, 239}},
      {180, 0, {111, 229}}, {180, 1, {10, 229}},  {180, 2, {111, 20}}, {180, 3, {10, 20}},
      {270, 0, {20, 239}},  {270, 1, {101, 239}}, {270, 2, {20, 10}},  {270, 3, {101, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotate " << c.rotate << " mirror " << int{c.mirror});
    ResetCanvas();
    Image_Init(BWimage, 122, 250, c.rotate, 255);
    Gui_SetMirror(c.mirror);
    Gui_Clear(255);
    Gui_SetPixel(10, 20, 0);
    EXPECT_EQ(ZeroBitPositions(BWimage), std::vector<Pixel>{c.plane});
    EXPECT_EQ(ZeroBits(RWimage), 0);
  }
}

TEST_F(CanvasInitTest, SetRotateKeepsTheLogicalGeometry) {
  Image_Init(BWimage, 122, 250, 270, 255);
  Gui_Clear(255);
  Gui_SetRotate(0);
  EXPECT_EQ(Image.rotate, 0);
  EXPECT_EQ(Image.width, 250);
  EXPECT_EQ(Image.height, 122);
  // x from 122 on passes the logical test and fails the plane test.
  Gui_ClearWindows(0, 0, 250, 122, 0);
  // The logical height stays 122, so plane rows 122 to 249 stay white and 122 x 122 = 14884 bits
  // are cleared.
  EXPECT_EQ(ZeroBits(BWimage), 122 * 122);
}

TEST_F(CanvasInitTest, InvalidRotateAndMirrorChangeNothing) {
  Image_Init(BWimage, 122, 250, 270, 255);
  const GuiImage before = Image;
  // The setters reject a bad value and keep the old one, whereas Image_Init stores a bad rotation.
  Gui_SetRotate(45);
  Gui_SetRotate(360);
  Gui_SetMirror(4);
  Gui_SetMirror(255);
  EXPECT_TRUE(SameRecord(Image, before));
  Gui_SetRotate(90);
  Gui_SetMirror(3);
  EXPECT_EQ(Image.rotate, 90);
  EXPECT_EQ(Image.mirror, 3);
  EXPECT_EQ(Image.width, 250);
}

using DemoPixelTest = DemoCanvasTest;

TEST_F(DemoPixelTest, DemoConfigurationBytesAndMasks) {
  struct Case {
    uint16_t x, y;
    int byte;
    uint8_t mask;
  };
  for (const Case& c : {Case{0, 0, 3999, 0x40}, Case{249, 121, 0, 0x80}, Case{10, 20, 3836, 0x04},
                        Case{2, 0, 3967, 0x40}, Case{0, 121, 3984, 0x80}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    Gui_Clear(255);
    Gui_SetPixel(c.x, c.y, 0);
    EXPECT_EQ(BWimage[c.byte], 0xFF & ~c.mask);
    EXPECT_EQ(ZeroBits(BWimage), 1);
    EXPECT_TRUE(AllBytes(RWimage, 0xFF));
  }
}

TEST_F(DemoPixelTest, PixelsOutsideTheCanvasAreDropped) {
  for (const Pixel& p : {Pixel{250, 0}, Pixel{0, 122}, Pixel{65535, 0}, Pixel{0, 65535}}) {
    Gui_SetPixel(p.x, p.y, 0);
    Gui_SetPixel(p.x, p.y, 255);
  }
  EXPECT_TRUE(AllBytes(BWimage, 0xFF));
  EXPECT_TRUE(AllBytes(RWimage, 0xFF));
}

TEST_F(DemoPixelTest, ColourRules) {
  struct Case {
    uint8_t page;  // fill byte of both planes before the marks
    std::vector<uint16_t> marks;
    bool black, red;
  };
  // Black clears a bit in one plane and red in the other, so both can stay marked whatever the
  // order. Other colours set both bits, which the 0x00 page brings out. The full 16 bits count
  // here: 256 and 65535 act as white although their low bytes are 0 and 255.
  const Case cases[] = {
      {0xFF, {0}, true, false},          {0xFF, {255}, false, true},
      {0xFF, {0, 255}, true, true},      {0xFF, {255, 0}, true, true},
      {0xFF, {0, 255, 1}, false, false}, {0xFF, {0, 1}, false, false},
      {0x00, {1}, false, false},         {0x00, {256}, false, false},
      {0x00, {254}, false, false},       {0x00, {65535}, false, false},
      {0x00, {0}, true, true},           {0x00, {255}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << int{c.page} << ", " << c.marks.size()
                                    << " marks, last " << c.marks.back());
    Gui_Clear(c.page);
    for (uint16_t colour : c.marks) {
      Gui_SetPixel(10, 20, colour);
    }
    EXPECT_EQ(IsBlack(10, 20), c.black);
    EXPECT_EQ(IsRed(10, 20), c.red);
    // No other bit of the byte moves.
    EXPECT_EQ(BWimage[3836] & ~0x04, c.page & ~0x04);
    EXPECT_EQ(RWimage[3836] & ~0x04, c.page & ~0x04);
  }
}

TEST_F(DemoPixelTest, ClearFillsEveryByteWithTheLowByte) {
  struct Case {
    uint16_t colour;
    uint8_t byte;
  };
  // Unlike a pixel's colour, only the low byte counts: 0x1A5 fills with 0xA5 and 0xFF00 with 0.
  for (const Case& c :
       {Case{255, 0xFF}, Case{0x1FF, 0xFF}, Case{0, 0x00}, Case{0x1A5, 0xA5}, Case{0xFF00, 0}}) {
    SCOPED_TRACE(c.colour);
    Gui_Clear(c.colour);
    EXPECT_TRUE(AllBytes(BWimage, c.byte));
    EXPECT_TRUE(AllBytes(RWimage, c.byte));
  }
}

TEST_F(DemoPixelTest, ClearWindowsPaintsHalfOpenRectangles) {
  struct Case {
    uint16_t x_start, y_start, x_end, y_end;
    PixelSet black;
  };
  // The end column and row are left out, so 0 to 2 marks columns 0 and 1, and a start at or past
  // the end marks nothing. Ends off the canvas are clipped: 240 to 300 stops at 249.
  const Case cases[] = {
      {5, 5, 5, 10, {}},
      {10, 10, 5, 20, {}},
      {0, 0, 2, 1, {{0, 0}, {1, 0}}},
      {240, 115, 300, 200, Rect(240, 115, 249, 121)},
      {0, 0, 250, 122, Rect(0, 0, 249, 121)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.x_start << "," << c.y_start << " to " << c.x_end << "," << c.y_end);
    Gui_Clear(255);
    Gui_ClearWindows(c.x_start, c.y_start, c.x_end, c.y_end, 0);
    EXPECT_EQ(BlackPixels(), c.black);
    EXPECT_TRUE(PaddingIntact(BWimage));
  }
}

TEST_F(DemoPixelTest, ClearWindowsTakesAnyColour) {
  Gui_ClearWindows(0, 0, 250, 122, 255);
  EXPECT_EQ(ZeroBits(RWimage), kWidth * kHeight);
  EXPECT_EQ(ZeroBits(BWimage), 0);
  EXPECT_TRUE(PaddingIntact(RWimage));
  // 1 is neither ink, so it sets the bits in both planes and the red plane returns to all 0xFF.
  Gui_ClearWindows(0, 0, 250, 122, 1);
  EXPECT_TRUE(AllBytes(RWimage, 0xFF));
}

TEST_F(DemoPixelTest, DrawBitMapCopiesIntoTheSelectedPlane) {
  std::array<uint8_t, kPlaneBytes> bitmap;
  for (int i = 0; i < kPlaneBytes; ++i) {
    // Gives 3, 10, 17 and so on, wrapping at 256, so neighbouring bytes differ and a copy shifted
    // by one byte fails.
    bitmap[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  Gui_DrawBitMap(bitmap.data());  // the demo's set-up leaves the red plane selected
  EXPECT_EQ(std::memcmp(RWimage, bitmap.data(), kPlaneBytes), 0);
  EXPECT_TRUE(AllBytes(BWimage, 0xFF));

  // Selecting a plane changes the target and nothing else in the record.
  GuiImage expected = Image;
  Gui_SelectImage(BWimage);
  expected.data = BWimage;
  EXPECT_TRUE(SameRecord(Image, expected));
  Gui_DrawBitMap(bitmap.data());
  EXPECT_EQ(std::memcmp(BWimage, bitmap.data(), kPlaneBytes), 0);

  std::array<uint8_t, kPlaneBytes> own{};
  Gui_SelectImage(own.data());
  Gui_DrawBitMap(bitmap.data());
  EXPECT_EQ(own, bitmap);
}

TEST_F(DemoPixelTest, DrawBitMapWithoutATargetDoesNothing) {
  const std::array<uint8_t, kPlaneBytes> bitmap{};
  Gui_SelectImage(nullptr);
  Gui_DrawBitMap(bitmap.data());
  // A valid target is set again so that the second call tests the null source alone.
  Gui_SelectImage(BWimage);
  Gui_DrawBitMap(nullptr);
  EXPECT_TRUE(AllBytes(BWimage, 0xFF));
  EXPECT_TRUE(AllBytes(RWimage, 0xFF));
}

}  // namespace
}  // namespace gui_test
