// C output: a header beside the source, and the warning for a picture that came out one ink.
#include <gtest/gtest.h>

#include "tests/tools/png_files.h"
#include "tests/tools/tool_run.h"

namespace {

using epdtest::Rgb;
using epdtest::run_tool;

// The bytes are copied unchanged, newlines included, so the tests can search for text that runs
// over several lines.
std::string text_of(const std::filesystem::path& path) {
  const auto bytes = epdtest::read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

// Gtest builds a new fixture object for each test, so each starts from a fresh folder holding just
// photo.png, and two tests compare the folder's whole listing with that one name.
class COutputTest : public testing::Test {
 protected:
  void SetUp() override {
    // A third of the pixels are black and the rest white, at 250 x 122, so the picture needs no
    // fitting option and does not come out in one ink.
    epdtest::write_png(dir_ / "photo.png", epdtest::rgb_png(250, 122, [](int x, int y) {
                         return (x + y) % 3 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
                       }));
  }
  std::string in() const { return (dir_ / "photo.png").string(); }

  epdtest::TempDir dir_;
};

// The source and header go into sibling folders, so that the include line has to climb out of one
// and into the other: src/photo.c reaches include/photo.h as ../include/photo.h.
TEST_F(COutputTest, HeaderDeclaresTheTablesWithTheirSizesAndTheSourceIncludesIt) {
  std::filesystem::create_directories(dir_ / "src");
  std::filesystem::create_directories(dir_ / "include");
  const epdtest::ToolRun r =
      run_tool({in(), "-o", (dir_ / "src" / "photo.c").string(), "--header",
                (dir_ / "include" / "photo.h").string(), "--name-black", "photo_black"});
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string header = text_of(dir_ / "include" / "photo.h");
  EXPECT_NE(header.find("#ifndef PHOTO_H\n#define PHOTO_H\n"), std::string::npos) << header;
  // A table has 250 rows of 122 pixels, one bit each. 122 bits round up to 16 bytes, and 250 x 16
  // = 4000.
  EXPECT_NE(header.find("extern const unsigned char photo_black[4000];"), std::string::npos);
  // The run names the black table alone, so the red one must keep its default name.
  EXPECT_NE(header.find("extern const unsigned char image_red[4000];"), std::string::npos);
  EXPECT_NE(header.find("#ifdef __cplusplus\nextern \"C\" {\n#endif"), std::string::npos);
  EXPECT_TRUE(header.ends_with("#endif  // PHOTO_H\n")) << header;
  // The header may declare the tables but must hold none of their data.
  EXPECT_EQ(header.find("0xFF"), std::string::npos);
  // Included by its path from the source's folder, which is where the compiler looks first.
  EXPECT_NE(text_of(dir_ / "src" / "photo.c").find("#include \"../include/photo.h\"\n"),
            std::string::npos);
}

TEST_F(COutputTest, GivenIncludeWinsOverTheHeaderWritten) {
  const epdtest::ToolRun r = run_tool({in(), "-o", (dir_ / "photo.c").string(), "--header",
                                       (dir_ / "photo.h").string(), "--include", "pics/all.h"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(text_of(dir_ / "photo.c").find("#include \"pics/all.h\"\n"), std::string::npos);
}

// The folder "gone" is never made, so creating the header fails. The listing at the end shows that
// photo.c was not left behind without its header.
TEST_F(COutputTest, HeaderThatCannotBeWrittenLeavesNoSourceEither) {
  const epdtest::ToolRun r = run_tool(
      {in(), "-o", (dir_ / "photo.c").string(), "--header", (dir_ / "gone" / "photo.h").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("photo.h: cannot create"), std::string::npos) << r.err;
  EXPECT_EQ(dir_.files(), std::vector<std::string>{"photo.png"});
}

// Three ways to misuse --header: with raw output, with a C file name overruled by --format png,
// and with the header on the same path as the source.
TEST_F(COutputTest, HeaderGoesWithCOutputOnly) {
  for (const auto& args :
       {std::vector<std::string>{"-o", "out.bin", "--header", "out.h"},
        std::vector<std::string>{"-o", "out.c", "--format", "png", "--header", "out.h"},
        std::vector<std::string>{"-o", "out.c", "--header", "out.c"}}) {
    std::vector<std::string> full = {in()};
    for (const std::string& a : args) {
      // File names in the table start with "out" and are moved into the scratch folder; options
      // and the value "png" pass through as they are.
      full.push_back(a.starts_with("out") ? (dir_ / a).string() : a);
    }
    const epdtest::ToolRun r = run_tool(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--header"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(dir_.files(), std::vector<std::string>{"photo.png"});
}

// ---- One ink out of many colours ----------------------------------------------------------

struct Tones {
  const char* name;
  Rgb light, dark;  // a checkerboard of two colours, or one colour when both are the same
  std::vector<std::string> options;
  const char* warning;  // nullptr: none
};

void PrintTo(const Tones& c, std::ostream* os) {
  *os << c.name;
}

// The pairs differ in one thing at a time. The same light blues warn undithered and stay quiet
// with floyd; plain white also ends in one ink but had one colour to begin with, so nothing was
// lost.
const Tones kTones[] = {
    {"light_blue_undithered", {190, 215, 250}, {170, 200, 240}, {}, "came out white"},
    {"dark_greys_undithered", {40, 40, 40}, {20, 20, 20}, {}, "came out black"},
    {"light_blue_dithered", {190, 215, 250}, {170, 200, 240}, {"--dither", "floyd"}, nullptr},
    {"plain_white_picture", {255, 255, 255}, {255, 255, 255}, {}, nullptr},
    {"black_on_white", {255, 255, 255}, {0, 0, 0}, {}, nullptr},
};

class ToneTest : public testing::TestWithParam<Tones> {};

TEST_P(ToneTest, OneWarningLineWhenEveryPixelTookTheSameInk) {
  const Tones& c = GetParam();
  epdtest::TempDir dir;
  epdtest::write_png(dir / "in.png", epdtest::rgb_png(250, 122, [&](int x, int y) {
                       // Squares of 10 pixels: (0, 0) sums to 0 and is light, (10, 0) sums to 1
                       // and is dark, (10, 10) sums to 2 and is light again.
                       return (x / 10 + y / 10) % 2 ? c.dark : c.light;
                     }));
  std::vector<std::string> args = {(dir / "in.png").string(), "-o", (dir / "out.bin").string()};
  args.insert(args.end(), c.options.begin(), c.options.end());

  const epdtest::ToolRun r = run_tool(args);

  EXPECT_EQ(r.status, 0);
  // The warning does not stop the conversion: status 0 and both planes in full, 2 x 4000 bytes.
  EXPECT_EQ(epdtest::read_bytes(dir / "out.bin").size(), 8000u);
  if (c.warning == nullptr) {
    // Without an expected warning the error stream must be wholly empty, not merely free of that
    // text.
    EXPECT_EQ(r.err, "");
    return;
  }
  EXPECT_TRUE(r.err.starts_with("epd-image: warning: ")) << r.err;
  EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--dither floyd"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Gtest uses these names as part of the test names, so each must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, ToneTest, testing::ValuesIn(kTones),
                         [](const testing::TestParamInfo<Tones>& info) { return info.param.name; });

}  // namespace
