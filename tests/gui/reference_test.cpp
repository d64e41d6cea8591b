// What the library writes by spans of bytes (filled shapes, windows) or by placing a whole
// glyph cell at once (text), against the reference that walks every pixel on its own: both
// planes byte for byte after the same call on the same random page, in every rotation (and
// one that is none), mirror, colour and paint mode, on canvases of three geometries, for
// shapes and cells inside, across and past every edge.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"
#include "tests/gui/reference_drawing.h"

namespace gui_test {
namespace {

struct Geometry {
  uint16_t plane_width, plane_height;
};
// The panel's, one whose rows end mid-byte and are not square, and a wide one of 4 rows.
constexpr Geometry kGeometries[] = {{122, 250}, {13, 29}, {1000, 4}};
constexpr uint16_t kRotations[] = {0, 90, 180, 270, 45};
constexpr uint16_t kColours[] = {GUI_BLACK, GUI_RED, GUI_WHITE, 256};

// One drawing call, made on the library's canvas or on the reference's.
struct Call {
  std::string what;
  std::function<void()> library;
  std::function<void(const gui_reference::Canvas&)> reference;
};

Call Rectangle(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint16_t colour, int32_t fill,
               uint32_t width) {
  return {
      testing::PrintToString(std::array<int, 6>{x0, y0, x1, y1, fill, int(width)}) + " rectangle",
      [=] { Gui_Draw_Rectangle(x0, y0, x1, y1, colour, fill, width); },
      [=](const gui_reference::Canvas& c) {
        gui_reference::rectangle(c, x0, y0, x1, y1, colour, fill, width);
      }};
}

Call Circle(uint16_t x, uint16_t y, uint16_t radius, uint16_t colour, int32_t fill,
            uint32_t width) {
  return {testing::PrintToString(std::array<int, 5>{x, y, radius, fill, int(width)}) + " circle",
          [=] { Gui_Draw_Circle(x, y, radius, colour, fill, width); },
          [=](const gui_reference::Canvas& c) {
            gui_reference::circle(c, x, y, radius, colour, fill, width);
          }};
}

Call Window(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint16_t colour) {
  return {testing::PrintToString(std::array<int, 4>{x0, y0, x1, y1}) + " window",
          [=] { Gui_ClearWindows(x0, y0, x1, y1, colour); },
          [=](const gui_reference::Canvas& c) {
            gui_reference::clear_windows(c, x0, y0, x1, y1, colour);
          }};
}

Call Char(uint16_t x, uint16_t y, uint8_t code, const FontRecord& font, uint16_t background,
          uint16_t foreground) {
  return {testing::PrintToString(std::array<int, 5>{x, y, code, font.height, background}) +
              " character",
          [=, &font] { Gui_Draw_Char(x, y, code, &font, background, foreground); },
          [=, &font](const gui_reference::Canvas& c) {
            gui_reference::character(c, x, y, code, font, background, foreground);
          }};
}

// A font whose every pixel is ink: a cell placed one pixel too far shows.
const FontRecord& Solid() {
  static const TestFont font = SolidFont(3, 5);
  return *font.font();
}

// The cases at the edges of a canvas of logical size w x h, in one colour.
std::vector<Call> EdgeCases(uint16_t w, uint16_t h, uint16_t colour) {
  const auto u = [](int v) { return static_cast<uint16_t>(v); };
  std::vector<Call> calls = {
      Rectangle(1, 1, w, h, colour, GUI_FILLED, 1),  // the whole canvas but its last row
      Rectangle(w, h, 1, 1, colour, GUI_FILLED, 1),  // corners the other way: no rows
      Rectangle(w, 1, 1, h, colour, GUI_FILLED, 1),
      Rectangle(2, 2, 2, 3, colour, GUI_FILLED, 1),
      Rectangle(0, 0, w, 2, colour, GUI_FILLED, 2),  // thick dots reach past every edge
      Rectangle(u(w - 1), u(h - 2), w, h, colour, GUI_FILLED, 3),
      Rectangle(3, 1, 7, 5, colour, GUI_FILLED, 0),         // dots of size 0
      Rectangle(1, 1, u(w + 1), 3, colour, GUI_FILLED, 1),  // a corner past the edge
      Rectangle(1, 1, 3, u(h + 1), colour, GUI_FILLED, 1),
      Window(0, 0, w, h, colour),
      Window(u(w - 3), u(h - 2), u(w + 2), 65535, colour),  // ends far past the edges
      Window(u(w - 3), u(h - 2), 65535, u(h + 1), colour),
      Window(5, 1, 5, 4, colour),
      Window(3, 4, 2, 6, colour),
      Window(1, 0, 9, 1, colour),
      Circle(u(w / 2), u(h / 2), 9, colour, GUI_OUTLINE, 2),
      Circle(u(w / 2), u(h / 2), 9, colour, 2, 1),  // any fill but 1 is an outline
      // Past both edges of the shorter side.
      Circle(u(w / 2), u(h / 2), u((w < h ? w : h) / 2 + 3), colour, GUI_FILLED, 1),
  };
  for (uint32_t width : {0u, 1u, 2u}) {
    for (uint16_t radius : {0, 1, 2, 3, 4, 7, 18}) {
      calls.push_back(Circle(u(w / 2), u(h / 2), radius, colour, GUI_FILLED, width));
    }
    // Centres on and near each corner and edge, the disc reaching past it.
    for (const std::array<int, 2>& c : {std::array<int, 2>{0, 0},
                                        {w, h},
                                        {w, 0},
                                        {0, h},
                                        {1, h / 2},
                                        {w - 1, h / 2},
                                        {w / 2, 2},
                                        {w / 2, h - 1},
                                        {w + 1, 1},
                                        {1, h + 1}}) {
      calls.push_back(Circle(u(c[0]), u(c[1]), 6, colour, GUI_FILLED, width));
    }
  }
  calls.push_back(Circle(1, 1, 5, colour, GUI_FILLED, 3));
  // Cells inside, across each edge and at the corner past it, see-through and painted.
  const uint16_t other = colour == GUI_BLACK ? GUI_RED : GUI_BLACK;
  for (const std::array<int, 2>& at :
       {std::array<int, 2>{0, 0}, {w / 3, h / 3}, {w - 4, 1}, {1, h - 5}, {w - 4, h - 5}, {w, h}}) {
    calls.push_back(Char(u(at[0]), u(at[1]), 'g', Font12, GUI_TRANSPARENT, colour));
    calls.push_back(Char(u(at[0]), u(at[1]), '@', Font24, other, colour));
    calls.push_back(Char(u(at[0]), u(at[1]), 'A', Solid(), GUI_TRANSPARENT, colour));
    // Ending on the last pixel before the edge, and on the edge.
    calls.push_back(Char(u(at[0] + 1), u(at[1]), 'A', Solid(), GUI_TRANSPARENT, colour));
    calls.push_back(Char(u(at[0] + 2), u(at[1] + 1), 'A', Solid(), GUI_TRANSPARENT, colour));
  }
  calls.push_back(Char(2, 1, 'A', Font8, GUI_WHITE, colour));
  calls.push_back(Char(3, 2, 200, Font16, colour, GUI_BLACK));  // no glyph: a blank cell
  calls.push_back(Char(3, 2, 31, Font20, GUI_TRANSPARENT, colour));
  return calls;
}

// Shapes anywhere on and just past a canvas of logical size w x h, in every colour.
std::vector<Call> RandomCases(uint16_t w, uint16_t h, unsigned seed) {
  std::mt19937 random(seed);
  const auto any = [&](int n) { return static_cast<uint16_t>(random() % (n + 3)); };
  const auto colour = [&] { return kColours[random() % std::size(kColours)]; };
  const auto width = [&] { return 1 + random() % 2; };
  std::vector<Call> calls;
  for (int i = 0; i < 8; ++i) {
    calls.push_back(Rectangle(any(w), any(h), any(w), any(h), colour(), GUI_FILLED, width()));
    calls.push_back(Circle(any(w), any(h), static_cast<uint16_t>(random() % 25), colour(),
                           GUI_FILLED, width()));
    calls.push_back(Window(any(w), any(h), any(w), any(h), colour()));
  }
  return calls;
}

// A page of random bytes on both planes, the same for the library and the reference.
const std::array<uint8_t, 2 * GUI_PLANE_BYTES>& RandomPage() {
  static const auto page = [] {
    std::array<uint8_t, 2 * GUI_PLANE_BYTES> bytes;
    std::mt19937 random(2024);
    for (uint8_t& b : bytes) {
      b = static_cast<uint8_t>(random());
    }
    return bytes;
  }();
  return page;
}

void Check(const Call& call, bool paint_over) {
  SCOPED_TRACE(call.what);
  const uint8_t* page = RandomPage().data();
  std::array<uint8_t, GUI_PLANE_BYTES> black;
  std::array<uint8_t, GUI_PLANE_BYTES> red;
  std::memcpy(BWimage, page, GUI_PLANE_BYTES);
  std::memcpy(RWimage, page + GUI_PLANE_BYTES, GUI_PLANE_BYTES);
  std::memcpy(black.data(), page, GUI_PLANE_BYTES);
  std::memcpy(red.data(), page + GUI_PLANE_BYTES, GUI_PLANE_BYTES);
  testing::internal::CaptureStdout();  // a circle centred off the canvas says so
  call.library();
  testing::internal::GetCapturedStdout();
  call.reference({Image, black.data(), red.data(), paint_over});
  ASSERT_EQ(std::memcmp(BWimage, black.data(), GUI_PLANE_BYTES), 0) << "black plane";
  ASSERT_EQ(std::memcmp(RWimage, red.data(), GUI_PLANE_BYTES), 0) << "red plane";
}

struct Turned {
  Geometry geometry;
  uint16_t rotate;
};

std::vector<Turned> EveryTurn() {
  std::vector<Turned> out;
  for (const Geometry& g : kGeometries) {
    for (uint16_t rotate : kRotations) {
      out.push_back({g, rotate});
    }
  }
  return out;
}

class ReferenceTest : public testing::TestWithParam<Turned> {
 protected:
  void SetUp() override {
    ResetCanvas();
    Image_Init(BWimage, GetParam().geometry.plane_width, GetParam().geometry.plane_height,
               GetParam().rotate, 255);
  }
  void TearDown() override { Gui_SetPaint(GUI_PAINT_OWN_PLANE); }
};

TEST_P(ReferenceTest, PlanesAreThoseOfThePixelByPixelWalk) {
  unsigned seed = GetParam().rotate;
  for (uint8_t mirror = 0; mirror < 4; ++mirror) {
    Gui_SetMirror(mirror);
    for (bool over : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mirror " << int{mirror} << (over ? ", over" : ""));
      Gui_SetPaint(over ? GUI_PAINT_OVER : GUI_PAINT_OWN_PLANE);
      for (uint16_t colour : kColours) {
        SCOPED_TRACE(testing::Message() << "colour " << colour);
        for (const Call& call : EdgeCases(Image.width, Image.height, colour)) {
          ASSERT_NO_FATAL_FAILURE(Check(call, over));
        }
      }
      for (const Call& call : RandomCases(Image.width, Image.height, seed++)) {
        ASSERT_NO_FATAL_FAILURE(Check(call, over));
      }
    }
  }
}

// After Gui_SetRotate turns the plane a quarter more, the logical size is no longer the
// plane's turned: the spans are clipped to the plane as each pixel would be.
TEST_P(ReferenceTest, ALogicalCanvasLargerThanThePlaneIsClippedToIt) {
  const bool upright = GetParam().rotate == 0 || GetParam().rotate == 180;
  Gui_SetRotate(upright ? 90 : 0);
  for (uint8_t mirror = 0; mirror < 4; ++mirror) {
    SCOPED_TRACE(testing::Message() << "rotate " << Image.rotate << ", mirror " << int{mirror});
    Gui_SetMirror(mirror);
    ASSERT_NO_FATAL_FAILURE(
        Check(Rectangle(1, 1, Image.width, Image.height, GUI_BLACK, GUI_FILLED, 2), false));
    ASSERT_NO_FATAL_FAILURE(
        Check(Circle(Image.width / 2, Image.height / 2, 30, GUI_RED, GUI_FILLED, 1), false));
    ASSERT_NO_FATAL_FAILURE(Check(Window(0, 0, Image.width, Image.height, GUI_BLACK), false));
    // Cells across the edges of the logical canvas and of the plane, which now differ.
    const int plane_across =
        Image.rotate == 0 || Image.rotate == 180 ? Image.plane_width : Image.plane_height;
    const int plane_down =
        Image.rotate == 0 || Image.rotate == 180 ? Image.plane_height : Image.plane_width;
    // Each cell ends on the last pixel before an edge, on the edge, or past it.
    const int w = Solid().width;
    const int h = Solid().height;
    for (int x :
         {0, plane_across - w, plane_across - w + 1, Image.width - w, Image.width - w + 1}) {
      for (int y :
           {0, plane_down - h, plane_down - h + 1, Image.height - h, Image.height - h + 1}) {
        ASSERT_NO_FATAL_FAILURE(Check(Char(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 'A',
                                           Solid(), GUI_TRANSPARENT, GUI_BLACK),
                                      false));
      }
    }
  }
}

std::string TurnName(const testing::TestParamInfo<Turned>& info) {
  return std::to_string(info.param.geometry.plane_width) + "x" +
         std::to_string(info.param.geometry.plane_height) + "_rotate" +
         std::to_string(info.param.rotate);
}

INSTANTIATE_TEST_SUITE_P(EveryTurn, ReferenceTest, testing::ValuesIn(EveryTurn()), TurnName);

}  // namespace
}  // namespace gui_test
