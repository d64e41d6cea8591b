// Runs the font generator and checks that it reproduces the committed font sources and
// that it refuses touch-ups it cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the font generator through the shell on a folder of touch-up files and examines its exit
// status, its messages and the sources it writes. FontGenerator prepares a scratch folder with out
// and glyphs in it, and generate() fills out() and errors_. One test compares the result with the
// committed sources, one follows a single touched-up glyph into the generated bytes, and a table
// of faulty touch-ups must each be refused with a message and no font8.cpp.
const char* const kFontFiles[] = {"font8", "font12", "font16", "font20", "font24"};

// A file that cannot be opened reads as an empty string, so a caller comparing two files must
// first make sure that one of them is not empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Single quotes keep spaces and other special characters from the shell; the path itself must not
// contain a single quote.
std::string quoted(const fs::path& path) {
  return std::string("'").append(path.string()).append("'");
}

class FontGenerator : public testing::Test {
 protected:
  // GTEST_SKIP returns from here and the test body is not run, so the members set further down may
  // be relied on in every test that does run.
  void SetUp() override {
    if (std::string(EPD_FONTGEN_PATH).empty()) {
      GTEST_SKIP() << "fontgen was not built: FreeType or libpng was not found";
    }
    if (!fs::exists(fs::path(EPD_COURIER_PRIME_DIR) / "Courier Prime.otf")) {
      GTEST_SKIP() << "the Courier Prime face is not in " EPD_COURIER_PRIME_DIR
                      " (Debian package fonts-courier-prime)";
    }
    // Created here and not with the fixture, so a skipped test makes no folder.
    scratch_.emplace();
    root_ = scratch_->path();
    fs::create_directories(out());
    fs::create_directories(glyphs());
  }

  fs::path out() const { return root_ / "out"; }
  fs::path glyphs() const { return root_ / "glyphs"; }
  fs::path committed_glyphs() const { return fs::path(EPD_SOURCE_DIR) / "fonts" / "glyphs"; }

  // Runs the generator into out() and returns its exit status; its messages go to errors_.
  int generate(const fs::path& glyph_folder) {
    const fs::path messages = root_ / "messages.txt";
    // Standard error goes to a file, which is how the messages reach errors_ from a separate
    // process.
    const std::string command = quoted(EPD_FONTGEN_PATH) + " --faces " +
                                quoted(EPD_COURIER_PRIME_DIR) + " --glyphs " +
                                quoted(glyph_folder) + " --out " + quoted(out()) + " --sheet " +
                                quoted(out() / "glyph_sheet.png") + " 2> " + quoted(messages);
    const int status = std::system(command.c_str());
    errors_ = read_file(messages);
    // std::system returns a wait status, not an exit code: an exit with 1 has to be unpacked by
    // WEXITSTATUS. If the shell did not exit normally the result is -1, which matches none of the
    // expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::optional<epdtest::TempDir> scratch_;
  fs::path root_;
  std::string errors_;
};

TEST_F(FontGenerator, ReproducesTheCommittedSources) {
  ASSERT_EQ(generate(committed_glyphs()), 0) << errors_;
  for (const char* file : kFontFiles) {
    const std::string name = std::string(file) + ".cpp";
    const std::string committed = read_file(fs::path(EPD_SOURCE_DIR) / "fonts" / name);
    // Without this, a missing committed file and a missing output would both read as empty and
    // count as equal.
    ASSERT_FALSE(committed.empty()) << name;
    // Compared as a whole; a difference means the sources need regenerating.
    EXPECT_TRUE(read_file(out() / name) == committed)
        << name << " differs from the generator's output; build the target fonts-regenerate";
  }
  // The first eight bytes of a PNG file are its fixed signature; the picture itself is not
  // compared.
  EXPECT_EQ(read_file(out() / "glyph_sheet.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(FontGenerator, TouchUpReplacesTheRasterisedGlyph) {
  std::string block = "glyph 126 ~\n";
  // Font8 glyphs are 8 rows of 5 columns; the one inked row is off-centre, so a glyph turned
  // upside down would not match.
  for (int row = 0; row < 8; ++row) {
    block += row == 3 ? "#####\n" : ".....\n";
  }
  write_file(glyphs() / "font8.txt", "; a test touch-up\n\n" + block);
  ASSERT_EQ(generate(glyphs()), 0) << errors_;
  const std::string source = read_file(out() / "font8.cpp");
  // Pixels fill a byte from its top bit: five inked ones give 11111000, or 0xF8, and the three
  // spare bits stay 0. Code 126 is the last of the range 32 to 126, so its rows are followed by
  // the end of the table.
  const std::string expected =
      "    // '~' (126)\n"
      "    0x00,  // .....\n    0x00,  // .....\n    0x00,  // .....\n"
      "    0xF8,  // #####\n"
      "    0x00,  // .....\n    0x00,  // .....\n    0x00,  // .....\n    0x00,  // .....\n};";
  // The glyph sits at the end of the source, so the last 400 characters show what was generated
  // instead.
  EXPECT_NE(source.find(expected), std::string::npos) << source.substr(source.size() - 400);
}

struct BadTouchUp {
  const char* what;
  const char* text;
  const char* message;
};

void PrintTo(const BadTouchUp& bad, std::ostream* out) {
  *out << bad.what;
}

class FontGeneratorRefuses : public FontGenerator,
                             public testing::WithParamInterface<BadTouchUp> {};

TEST_P(FontGeneratorRefuses, BadTouchUp) {
  write_file(glyphs() / "font8.txt", GetParam().text);
  EXPECT_EQ(generate(glyphs()), 1);
  EXPECT_NE(errors_.find(GetParam().message), std::string::npos) << errors_;
  // A refusal must come before the font is written, so that no source is left from a bad touch-up.
  EXPECT_FALSE(fs::exists(out() / "font8.cpp"));
}

const BadTouchUp kBadTouchUps[] = {
    {"short_row", "glyph 65 A\n....\n", "font8.txt:2: a row must be 5 columns wide"},
    {"too_few_rows", "glyph 65 A\n.....\n.....\n", "font8.txt:3: the block ends after 2 of 8"},
    {"foreign_pixel", "glyph 65 A\n..x..\n", "unexpected 'x'"},
    {"code_out_of_range", "glyph 127 ?\n", "font8.txt:1: code 127 is outside 32..126"},
    {"missing_header", ".....\n", "font8.txt:1: expected \"glyph <code> <character>\""},
    {"code_twice",
     "glyph 66 B\n#....\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n"
     "glyph 66 B\n#....\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n",
     "font8.txt:10: code 66 is given twice"},
    {"blank_letter", "glyph 66 B\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n",
     "Font8: the glyph of code 66 has no ink"},
    {"inked_space", "glyph 32  \n#....\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n",
     "Font8: the glyph of code 32 is not blank"},
};

INSTANTIATE_TEST_SUITE_P(Touchups, FontGeneratorRefuses, testing::ValuesIn(kBadTouchUps),
                         [](const testing::TestParamInfo<BadTouchUp>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
