/*
 * Builds each picture as a fixed sequence of canvas calls and returns the finished canvas by
 * value. The public functions at the end create the canvas, and the larger scenes pass it by
 * reference through the small helpers above them. Order matters, because paint covers what lies
 * beneath it. Fonts carries only paths, so each function that sets text opens its own faces at the
 * sizes it needs. The test card switches to hard edges; the other pictures keep the canvas's
 * smooth default.
 */
#include "tools/paint/scenes.h"

#include <cmath>
#include <numbers>

#include "tools/image/image.h"

namespace epdpaint {
namespace {

// Most coordinates below are plain numbers laid out for the present view, so a change of these two
// sizes would not move them.
constexpr int kW = EPD_LANDSCAPE_WIDTH;
constexpr int kH = EPD_LANDSCAPE_HEIGHT;

// t must stay within 0 to 1, or the value no longer fits eight bits. 0.5 gives 127.5, rounded to
// 128.
Colour grey(double t) {  // 0 white .. 1 black
  const auto v = static_cast<std::uint8_t>(std::lround(255 * (1 - t)));
  return {v, v, v};
}

// 0 white .. 1 red, on the line between the two that dithering follows.
Colour towards_red(double t) {
  const epdimg::Srgb8 c = epdimg::blend_in_lab({0xFF, 0xFF, 0xFF}, {kRed.r, kRed.g, kRed.b}, t);
  return {c.r, c.g, c.b};
}

// An arrow of `length` along (dx, dy) from its tip, with a head `head` long and wide.
void arrow(Canvas& c, Point tip, double dx, double dy, double length, double head, Colour colour) {
  // (dx, dy) points from the tip back to the tail and must have length 1 for the sizes to hold.
  // For the tip (125, 4), direction (0, 1), length 16 and head 8, the head's base lies at (125,
  // 12) with corners at x 121 and 129, and the shaft ends at (125, 20).
  const Point base{tip.x + dx * head, tip.y + dy * head};
  const double nx = -dy * head / 2;
  const double ny = dx * head / 2;
  c.polygon({tip, {base.x + nx, base.y + ny}, {base.x - nx, base.y - ny}}, colour);
  c.line(base, {tip.x + dx * length, tip.y + dy * length}, head / 3, colour);
}

void checkerboard(Canvas& c, int x0, int y0, int size, int cell, Colour a, Colour b) {
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The top left cell takes a. A size that cell does not divide leaves narrower cells at the
      // right and bottom: 22 by 4 ends in a cell of 2.
      c.pixel(x0 + x, y0 + y, (x / cell + y / cell) % 2 ? b : a);
    }
  }
}

// ---- Test card ---------------------------------------------------------------------------

void test_card_header(Canvas& c, const Fonts& fonts) {
  const Font title(fonts.bold, 13, 13);
  const Font label(fonts.bold, 10, 10);
  const Font small(fonts.regular, 9, 9);
  c.text(title, "TEST CARD", 18, 16, kInk);
  arrow(c, {125, 4}, 0, 1, 16, 8, kRed);
  c.text(label, "TOP", 133, 15, kRed);
  const std::string size = std::to_string(kW) + " x " + std::to_string(kH);
  // Right-aligned by starting one text width before 231, where the rule below ends too.
  c.text(small, size, 231 - Canvas::text_width(small, size), 15, kInk);
  c.rect(18, 20, 231, 21, kInk);
}

void test_card_left_mark(Canvas& c, const Fonts& fonts) {
  const Font label(fonts.bold, 8, 8);
  arrow(c, {4, 52}, 1, 0, 14, 8, kRed);
  c.text(label, "LEFT", 3, 66, kRed);
}

void test_card_grid(Canvas& c) {
  // Eleven lines each way, at x 24 to 74 and y 26 to 76. The far ends, 75 and 77, are excluded, so
  // the last lines meet in a closed corner.
  for (int i = 0; i <= 50; i += 5) {
    c.rect(24 + i, 26, 25 + i, 77, kInk);
    c.rect(24, 26 + i, 75, 27 + i, kInk);
  }
  c.rect(47, 49, 53, 55, kRed);
}

void test_card_checkers(Canvas& c) {
  checkerboard(c, 82, 26, 22, 1, kInk, kPaper);
  checkerboard(c, 107, 26, 22, 2, kRed, kPaper);
  checkerboard(c, 82, 52, 22, 2, kInk, kPaper);
  checkerboard(c, 107, 52, 22, 4, kInk, kRed);
  // The tiles cover x 82 to 103 and 107 to 128, which leaves the divider at 105 a clear pixel on
  // both sides.
  c.frame(81, 25, 130, 75, 1, kInk);
  c.rect(81, 50, 130, 51, kInk);
  c.rect(105, 25, 106, 75, kInk);
}

void test_card_target(Canvas& c) {
  // The halves put the centre on a pixel's centre. With hard edges a line of width 1 then takes
  // exactly one row; on a whole number, the rows on both sides would lie 0.5 away and both be
  // taken.
  const Point centre{160.5, 50.5};
  c.line({centre.x - 27, centre.y}, {centre.x + 27, centre.y}, 1, kInk);
  c.line({centre.x, centre.y - 27}, {centre.x, centre.y + 27}, 1, kInk);
  const Colour colours[] = {kInk, kRed, kInk, kRed};
  for (int i = 0; i < 4; ++i) {
    // The rings span radii 22 to 25, 16 to 19, 10 to 13 and 4 to 7, with gaps as wide as the
    // rings.
    c.ring(centre, 22.0 - 6 * i, 25.0 - 6 * i, colours[i]);
  }
  c.disc(centre, 1.6, kInk);
}

void test_card_swatches(Canvas& c, const Fonts& fonts) {
  const Font label(fonts.bold, 8, 8);
  const Colour inks[] = {kPaper, kInk, kRed};
  const char* names[] = {"W", "K", "R"};
  for (int i = 0; i < 3; ++i) {
    const int x = 196 + 17 * i;
    c.rect(x, 26, x + 14, 46, inks[i]);
    // The frame comes after the fill and makes the paper swatch visible.
    c.frame(x, 26, x + 14, 46, 1, kInk);
    c.text_centred(label, names[i], x + 7, 56, kInk);
  }
  // A fan of thin lines for the steps that slanted edges make.
  const Point hub{198, 84};
  for (int i = 0; i <= 6; ++i) {
    // Steps of 15 degrees from level to upright. The sine is subtracted because y grows downwards,
    // and the unequal reaches, 46 and 24, put the ends on an ellipse.
    const double angle = i * std::numbers::pi / 12;
    c.line(hub, {hub.x + 46 * std::cos(angle), hub.y - 24 * std::sin(angle)}, 1,
           i % 2 ? kRed : kInk);
  }
}

void test_card_ramps(Canvas& c, const Fonts& fonts) {
  const Font small(fonts.regular, 8, 8);
  c.text(small, "row 0 = left edge, column 0 = top", 24, 88, kInk);
  for (int x = 1; x < kW - 1; ++x) {
    // Runs from exactly 0 in the first column inside the frame to exactly 1 in the last: at a
    // width of 250, x = 248 gives 247 / 247.
    const double t = (x - 1) / static_cast<double>(kW - 3);
    c.rect(x, 92, x + 1, 106, grey(t));
    c.rect(x, 106, x + 1, kH - 1, towards_red(t));
  }
}

// ---- Lighthouse --------------------------------------------------------------------------

void sun(Canvas& c) {
  const Point centre{194, 44};
  c.disc(centre, 21, kRed);
  // Paper stripes through the lower half, wider towards the horizon.
  for (int i = 0; i < 4; ++i) {
    // Stripes start at 47, 52.5, 58 and 63.5 and are 1, 1.7, 2.4 and 3.1 high.
    const double y = 47 + i * 5.5;
    c.fill([=](double px, double py) { return py >= y && py < y + 1 + i * 0.7 && px > 160; },
           kPaper);
  }
}

void sea(Canvas& c) {
  c.rect(0, 86, kW, 87, kInk);
  for (int row = 0; row < 6; ++row) {
    const double y0 = 92 + row * 6;
    const double phase = row * 1.7;
    const double thickness = 0.9 + row * 0.25;
    c.fill(
        [=](double x, double y) {
          // One wave every 22 pixels, swinging 1.6 up and down; the phase shifts each row so that
          // crests do not line up.
          const double wave = y0 + 1.6 * std::sin(x * 2 * std::numbers::pi / 22 + phase);
          return std::abs(y - wave) <= thickness / 2;
        },
        kInk);
  }
  // The sun's reflection: short red strokes under it, narrowing towards the viewer.
  for (int i = 0; i < 5; ++i) {
    const double y = 89.5 + i * 6;
    // Half lengths run 16, 13.5, 11, 8.5 and 6, centred on the sun's x of 194. The strokes'
    // heights fall between the middle lines of the waves.
    const double half = 16 - i * 2.5;
    c.line({194 - half, y}, {194 + half, y}, 1.6, kRed);
  }
}

void rock(Canvas& c) {
  c.polygon({{14, 104},
             {26, 94},
             {38, 86},
             {52, 80},
             {66, 77},
             {96, 77},
             {108, 81},
             {122, 89},
             {134, 98},
             {146, 104}},
            kInk);
  // Paper cracks give the rock some shape.
  c.line({40, 92}, {54, 85}, 1.2, kPaper);
  c.line({108, 88}, {124, 97}, 1.2, kPaper);
  c.line({70, 96}, {88, 92}, 1.2, kPaper);
}

void tower(Canvas& c) {
  const std::vector<Point> body{{68, 78}, {92, 78}, {88, 37}, {72, 37}};
  // A paper fill first, to hide the rock's top edge behind the tower's foot.
  c.polygon(body, kPaper);
  for (const double top : {44.0, 58.0}) {
    // The test against body trims each band to the tower's slanted sides. top is captured by
    // value, and body by reference, which holds because fill() finishes before it returns.
    c.fill([&, top](double x,
                    double y) { return y >= top && y < top + 7 && inside_polygon(body, x, y); },
           kRed);
  }
  c.fill([&](double x, double y) { return y >= 72 && y < 78 && inside_polygon(body, x, y); }, kRed);
  // Drawn after the bands so that the outline covers their ends; the modulo joins the last corner
  // to the first.
  for (std::size_t i = 0; i < body.size(); ++i) {
    c.line(body[i], body[(i + 1) % body.size()], 1.4, kInk);
  }
  // Door and windows.
  c.fill([](double x, double y) { return inside_rounded(77, 64, 83, 72.6, 3, x, y); }, kInk);
  c.rect(78, 53, 82, 57, kInk);
  // Gallery, lantern, roof.
  c.rect(66, 34, 94, 37, kInk);
  c.line({67, 29}, {93, 29}, 1.2, kInk);
  // Six posts, at 67.5 to 92.5. Centred on a half, a line of width 1 fills one column instead of
  // greying two.
  for (double x = 67.5; x <= 93; x += 5) {
    c.line({x, 29}, {x, 34}, 1, kInk);
  }
  c.frame(72, 21, 88, 34, 2, kInk);
  c.disc({80, 27.5}, 2.6, kRed);
  c.polygon({{70, 22}, {90, 22}, {80, 12}}, kRed);
  c.line({70, 22}, {90, 22}, 1.4, kInk);
  c.disc({80, 11}, 1.8, kInk);
}

// The inner ends, at x 71 and 89, stop a pixel outside the lantern's frame, which spans 72 to 88.
void beams(Canvas& c) {
  // The light reaching out both ways, drawn as the edges of its two cones.
  c.line({71, 25}, {4, 8}, 1.1, kInk);
  c.line({71, 30}, {4, 44}, 1.1, kInk);
  c.line({89, 25}, {150, 10}, 1.1, kInk);
  c.line({89, 30}, {150, 40}, 1.1, kInk);
}

// `at` is the low point where the wings meet; each rises by half of span.
void bird(Canvas& c, Point at, double span) {
  c.line({at.x - span, at.y - span / 2}, at, 1.2, kInk);
  c.line(at, {at.x + span, at.y - span / 2}, 1.2, kInk);
}

void boat(Canvas& c) {
  c.polygon({{214, 96}, {240, 96}, {235, 101}, {219, 101}}, kInk);
  c.line({227, 96}, {227, 76}, 1.2, kInk);
  c.polygon({{228.5, 77}, {228.5, 94}, {240, 94}}, kRed);
  c.polygon({{225.5, 80}, {225.5, 94}, {216, 94}}, kInk);
}

// ---- Counter base ------------------------------------------------------------------------

// Clock area in the landscape view: x 41 to 218, y 34 to 97; it stays paper.
void hourglass(Canvas& c, Point centre) {
  const double x = centre.x;
  const double y = centre.y;
  // The casts drop the fraction: for a centre x of 17.5 the plate runs from 8 up to, but not
  // including, 26.
  c.rect(static_cast<int>(x - 9), static_cast<int>(y - 17), static_cast<int>(x + 9),
         static_cast<int>(y - 14), kInk);
  c.rect(static_cast<int>(x - 9), static_cast<int>(y + 14), static_cast<int>(x + 9),
         static_cast<int>(y + 17), kInk);
  // Goes round both bulbs in one loop of six corners, with a waist 2.4 wide at the centre.
  const std::vector<Point> glass{{x - 7, y - 14}, {x + 7, y - 14}, {x + 1.2, y},
                                 {x + 7, y + 14}, {x - 7, y + 14}, {x - 1.2, y}};
  for (std::size_t i = 0; i < glass.size(); ++i) {
    c.line(glass[i], glass[(i + 1) % glass.size()], 1.3, kInk);
  }
  c.polygon({{x - 3.5, y - 6}, {x + 3.5, y - 6}, {x, y - 1}}, kRed);
  c.polygon({{x - 5.5, y + 13}, {x + 5.5, y + 13}, {x, y + 6}}, kRed);
  c.line({x, y}, {x, y + 12}, 0.9, kRed);
}

void stopwatch(Canvas& c, Point centre) {
  c.ring(centre, 8.5, 11, kInk);
  // The uneven -2 and +3 make up for the dropped fraction: a centre x of 237.5 gives columns 235
  // to 239, with 237 in the middle.
  c.rect(static_cast<int>(centre.x - 2), static_cast<int>(centre.y - 16),
         static_cast<int>(centre.x + 3), static_cast<int>(centre.y - 11), kInk);
  c.rect(static_cast<int>(centre.x - 4), static_cast<int>(centre.y - 18),
         static_cast<int>(centre.x + 5), static_cast<int>(centre.y - 16), kInk);
  for (int i = 0; i < 12; ++i) {
    const double angle = i * std::numbers::pi / 6;
    const Point from{centre.x + 6 * std::cos(angle), centre.y + 6 * std::sin(angle)};
    const Point to{centre.x + 8 * std::cos(angle), centre.y + 8 * std::sin(angle)};
    // Every third tick is a quarter of the dial and drawn thicker. Ticks end at radius 8, just
    // short of the ring at 8.5.
    c.line(from, to, i % 3 == 0 ? 1.3 : 0.8, kInk);
  }
  c.line(centre, {centre.x + 4, centre.y - 4.5}, 1.6, kRed);
  c.disc(centre, 1.5, kRed);
}

}  // namespace

Fonts::Fonts(const std::filesystem::path& dir)
    : regular(dir / "DejaVuSans.ttf"), bold(dir / "DejaVuSans-Bold.ttf") {}

Canvas test_card(const Fonts& fonts) {
  Canvas c(kW, kH);
  // Hard edges: only the ramps have tones, so only they dither.
  c.set_smooth(false);
  c.frame(0, 0, kW, kH, 1, kInk);
  // Marks the two top corners only, which shows which way up the card is. The direction -1 makes
  // the right mark grow leftwards; min and max put the ends in the order rect() needs, and + 1
  // takes in the last pixel, so x = 246 gives columns 236 to 246.
  for (const auto [x, y, dx, dy] : {std::array{3, 3, 1, 1}, std::array{246, 3, -1, 1}}) {
    c.rect(std::min(x, x + 10 * dx), y, std::max(x, x + 10 * dx) + 1, y + 2, kRed);
    c.rect(std::min(x, x + dx), y, std::max(x, x + dx) + 1, y + 11, kRed);
  }
  test_card_header(c, fonts);
  test_card_left_mark(c, fonts);
  test_card_grid(c);
  test_card_checkers(c);
  test_card_target(c);
  test_card_swatches(c, fonts);
  test_card_ramps(c, fonts);
  return c;
}

Canvas lighthouse(const Fonts&) {
  Canvas c(kW, kH);
  // From back to front: the rock covers the waves, and the tower covers the rock, so moving a call
  // changes what shows.
  sun(c);
  sea(c);
  beams(c);
  rock(c);
  tower(c);
  bird(c, {150, 16}, 4);
  bird(c, {163, 9}, 3.2);
  bird(c, {140, 7}, 2.6);
  boat(c);
  return c;
}

Canvas counter_base(const Fonts& fonts) {
  Canvas c(kW, kH);
  const Font title(fonts.bold, 17, 17);
  const Font label(fonts.bold, 9, 9);
  c.rect(0, 0, kW, 25, kRed);
  c.text_centred(title, "COUNTER", 130, 19, kPaper);
  // A rounded frame two pixels wide round the clock area, which it leaves white.
  c.fill(
      [](double x, double y) {
        // Inside the outer shape but outside the inner one. Shrinking the radius from 6 to 4 along
        // with the 2-pixel inset keeps the corner centres together, at (41, 35) for the top left,
        // so the band stays even round the bends.
        return inside_rounded(35, 29, 225, 103, 6, x, y) &&
               !inside_rounded(37, 31, 223, 101, 4, x, y);
      },
      kInk);
  // The labels sit 57 to either side of 130, the frame's middle, where the title and dot are
  // centred too.
  c.text_centred(label, "MIN", 73, 114, kInk);
  c.text_centred(label, "SEC", 187, 114, kInk);
  c.rect(35, 118, 225, 120, kRed);
  c.disc({130, 110.5}, 1.8, kRed);
  hourglass(c, {17.5, 66});
  stopwatch(c, {237.5, 68});
  return c;
}

Canvas digits(const Fonts& fonts) {
  // Bold figures condensed to fit a cell half as wide as it is tall.
  const Font face(fonts.bold, 38, 70);
  Canvas c(320, 64);
  for (int n = 0; n < 10; ++n) {
    const std::string digit(1, static_cast<char>('0' + n));
    // The middle of the digit's own cell: digit 3 is centred at 112, in columns 96 to 127.
    c.text_centred(face, digit, n * 32 + 16, 57, kInk);
  }
  return c;
}

Canvas colon(const Fonts& fonts) {
  const Font face(fonts.bold, 38, 70);
  // The face sets its colon on the baseline; lift it to the middle of the figures.
  Canvas c(32, 64);
  // Loads the glyph for its measurements only. They live in the face's one glyph slot, which the
  // next load overwrites, so ink_middle has to be worked out before text_centred() runs.
  FT_Load_Char(face.face(), ':', FT_LOAD_DEFAULT);
  const FT_Glyph_Metrics& m = face.face()->glyph->metrics;
  // Height of the ink's middle above the baseline, from 64ths of a pixel. Ink 40 high that starts
  // 40 above the baseline would give 20, a baseline of 52, and ink from 12 to 52, centred on 32.
  const double ink_middle = (m.horiBearingY - m.height / 2.0) / 64.0;
  c.text_centred(face, ":", 16, 32 + ink_middle, kInk);
  return c;
}

}  // namespace epdpaint
