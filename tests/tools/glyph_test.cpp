// Glyph strips: window pictures of ROWS rows of COLUMNS/8 bytes, glyph after glyph.
#include <gtest/gtest.h>

#include "tests/tools/png_files.h"
#include "tests/tools/tool_run.h"
#include "tools/image/image.h"

namespace {

using epdtest::Rgb;
using epdtest::run_tool;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

class GlyphTest : public testing::Test {
 protected:
  // Writes the picture as strip.png and runs the tool on it, the caller's options coming after the
  // input and -o. The path in out_ is read at the call, so a test that wants another file name
  // sets it first.
  epdtest::ToolRun convert(const epdtest::PngPicture& picture, std::vector<std::string> extra) {
    epdtest::write_png(dir_ / "strip.png", picture);
    std::vector<std::string> args = {(dir_ / "strip.png").string(), "-o", out_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tool(args);
  }

  // Declared before out_, whose initializer builds its path from this folder.
  epdtest::TempDir dir_;
  std::filesystem::path out_ = dir_ / "glyphs.bin";
};

// One black pixel on white must clear exactly one bit. Pixel (35, 10) falls in glyph 1, row 35 -
// 32 = 3; its column 10 is bit 2 of that row's byte 1, which gives byte 256 + 3 * 8 + 1 = 281 and
// mask 0x80 >> 2 = 0x20.
TEST_F(GlyphTest, MarkedPixelLandsInItsGlyphRowAndColumn) {
  struct Case {
    int x, y;  // in the landscape strip of ten 32 x 64 glyphs
    std::size_t byte;
    std::uint8_t mask;
  };
  // Glyph row i is x offset i, glyph column p is y offset p.
  for (const Case c : {Case{0, 0, 0, 0x80}, Case{35, 10, 256 + 3 * 8 + 1, 0x20},
                       Case{31, 63, 31 * 8 + 7, 0x01}, Case{319, 1, 9 * 256 + 31 * 8, 0x40}}) {
    const auto strip = epdtest::marked_png(320, 64, kWhite, c.x, c.y, kBlack);
    const epdtest::ToolRun r = convert(strip, {"--glyph", "32x64", "--format", "raw"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = epdtest::read_bytes(out_);
    ASSERT_EQ(bytes.size(), 2560u);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // A set bit is white, so the mark clears its own bit and leaves every other one at 1.
      const std::uint8_t want = i == c.byte ? static_cast<std::uint8_t>(0xFF & ~c.mask) : 0xFF;
      ASSERT_EQ(bytes[i], want) << "mark (" << c.x << ", " << c.y << "), byte " << i;
    }
  }
}

TEST_F(GlyphTest, RedPrintsBlackAndGreysFollowTheNearestInk) {
  const auto strip = epdtest::rgb_png(32, 64, [](int x, int) {
    return x == 0 ? Rgb{0xC8, 0x10, 0x2E} : x == 1 ? Rgb{60, 60, 60} : Rgb{220, 220, 220};
  });
  ASSERT_EQ(convert(strip, {"--glyph", "32x64", "--format=raw"}).status, 0);
  const auto bytes = epdtest::read_bytes(out_);
  ASSERT_EQ(bytes.size(), 256u);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Strip columns x = 0 and 1 become glyph rows 0 and 1, so 2 * 8 = 16 bytes are black. Grey 60
    // goes wholly to black and 220 wholly to white, with no dither pattern.
    EXPECT_EQ(bytes[i], i < 16 ? 0x00 : 0xFF) << "byte " << i;
  }
}

TEST_F(GlyphTest, SourceNamesOneTableOfTheWholeStrip) {
  const auto strip = epdtest::rgb_png(64, 64, [](int x, int) { return x < 32 ? kBlack : kWhite; });
  out_ = dir_ / "num.cpp";
  ASSERT_EQ(convert(strip, {"--glyph", "32x64", "--name", "Num"}).status, 0);
  const auto bytes = epdtest::read_bytes(out_);
  const std::string source(bytes.begin(), bytes.end());
  EXPECT_NE(source.find("const unsigned char Num[512] = {"), std::string::npos);
  EXPECT_NE(source.find("2 glyphs of 32 rows of 8 bytes"), std::string::npos);
}

TEST_F(GlyphTest, PreviewShowsTheStripInLandscape) {
  // Blocks 4 wide and 8 high make a transposed or once mirrored preview differ from the strip.
  const auto strip =
      epdtest::rgb_png(64, 64, [](int x, int y) { return (x / 4 + y / 8) % 2 ? kBlack : kWhite; });
  ASSERT_EQ(convert(strip, {"--glyph", "32x64", "--format", "png"}).status, 0);
  const epdtest::RgbPicture preview = epdtest::read_rgb(out_);
  ASSERT_EQ(preview.width, 64);
  ASSERT_EQ(preview.height, 64);
  const epdtest::RgbPicture source = epdtest::read_rgb(dir_ / "strip.png");
  EXPECT_TRUE(preview.pixels == source.pixels);
}

TEST(GlyphShape, ParsesRowsByColumns) {
  const epdimg::GlyphShape shape = epdimg::parse_glyph_shape("32x64");
  EXPECT_EQ(shape.rows, 32);
  EXPECT_EQ(shape.columns, 64);
  EXPECT_EQ(shape.bytes(), 256);
  // 32x60 does not fill whole bytes; 32x136 does, yet is refused for its size, as is 251x64.
  for (const char* bad : {"", "32", "32x", "x64", "32x60", "0x64", "32x0", "32x64x", "-32x64",
                          "32x136", "251x64", "thirty"}) {
    EXPECT_THROW(epdimg::parse_glyph_shape(bad), epdimg::ImageError) << "'" << bad << "'";
  }
}

TEST_F(GlyphTest, StripOfTheWrongSizeIsRefused) {
  // One row short, one and a half glyphs wide, and half a glyph wide. Each must leave no output
  // file behind.
  for (const auto& [w, h] : {std::pair{32, 63}, std::pair{48, 64}, std::pair{16, 64}}) {
    const epdtest::ToolRun r =
        convert(epdtest::rgb_png(w, h, [](int, int) { return kWhite; }), {"--glyph", "32x64"});
    EXPECT_EQ(r.status, 1) << w << "x" << h;
    EXPECT_NE(r.err.find("strip.png: picture is " + std::to_string(w) + " x " + std::to_string(h)),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(out_));
  }
}

}  // namespace
