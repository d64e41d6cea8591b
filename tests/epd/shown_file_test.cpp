// What the refresh policy knows of the panel, in a file: read back as it was written; no
// file is nothing known; a file that is not one, or one damaged since, refused with why.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "epd/shown_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Reads the whole file in binary, so line endings are compared as they were written. A file that
// cannot be opened gives an empty string.
std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes field by field, because a memcmp of the whole struct would also compare any padding bytes,
// which nothing sets.
bool same(const EPD_Shown& a, const EPD_Shown& b) {
  return std::memcmp(a.black, b.black, sizeof a.black) == 0 &&
         std::memcmp(a.red, b.red, sizeof a.red) == 0 && a.known == b.known &&
         a.partial_count == b.partial_count && a.full_ms == b.full_ms && a.shown_ms == b.shown_ms;
}

TEST(ShownFile, WhatIsWrittenReadsBack) {
  const epdtest::TempDir dir;
  const std::string path = (dir / "shown.state").string();
  EPD_Shown written{};
  // Both patterns wrap at 256: i = 37 gives 259, stored as 3. No index holds the same byte in both
  // planes, since 7i = 255 - i modulo 256 would need 8i to be odd, so planes swapped by the reader
  // would show.
  for (int i = 0; i < EPD_PLANE_BYTES; ++i) {
    written.black[i] = static_cast<std::uint8_t>(i * 7);
    written.red[i] = static_cast<std::uint8_t>(255 - i);
  }
  written.known = 1;
  written.partial_count = 9;
  // Too large for 32 bits, and 60000 ms apart from shown_ms, so a cut or swapped time fails the
  // comparison.
  written.full_ms = 1748779200000;
  written.shown_ms = 1748779260000;
  char problem[128] = "";
  ASSERT_EQ(EPD_Shown_Write(path.c_str(), &written, problem, sizeof problem), 0) << problem;
  EXPECT_TRUE(text_of(path).starts_with("epd-policy state 1\nknown 1\npartial-count 9\n"));
  EPD_Shown read;
  EXPECT_EQ(EPD_Shown_Read(path.c_str(), &read, problem, sizeof problem), EPD_SHOWN_FILE_READ);
  EXPECT_TRUE(same(read, written));
}

TEST(ShownFile, NoFileIsNothingKnownAndABadOneIsRefused) {
  const epdtest::TempDir dir;
  const std::string path = (dir / "shown.state").string();
  EPD_Shown read;
  // Set first, so that the zero expected below must come from the read itself.
  read.known = 1;
  EXPECT_EQ(EPD_Shown_Read(path.c_str(), &read, nullptr, 0), EPD_SHOWN_FILE_NONE);
  EXPECT_EQ(read.known, 0u);

  EPD_Shown written{};
  EPD_Shown_Write(path.c_str(), &written, nullptr, 0);
  const std::string good = text_of(path);
  struct Case {
    std::string text;
    const char* problem;
  };
  // The cut file is told by its absent check line, not by a mismatch. The last case has a bad
  // value for known and lacks most lines, yet the wrong check is what gets named.
  const Case cases[] = {
      {"epd-sim panel state 1\n", "its first line is not 'epd-policy state 1'"},
      {good.substr(0, good.size() - 3), "damaged: it has no check line at its end (cut short?)"},
      {"epd-policy state 1\nknown 2\ncheck 00000000\n",
       "damaged: its check does not match its contents"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the read opens it.
    std::ofstream(path, std::ios::binary) << c.text;
    char problem[128] = "";
    read.known = 1;
    EXPECT_EQ(EPD_Shown_Read(path.c_str(), &read, problem, sizeof problem), EPD_SHOWN_FILE_REFUSED);
    EXPECT_STREQ(problem, c.problem);
    EXPECT_EQ(read.known, 0u);
  }
  char problem[128] = "";
  EXPECT_EQ(
      EPD_Shown_Write((dir / "no" / "such" / "folder").c_str(), &written, problem, sizeof problem),
      EPD_SHOWN_FILE_NOT_KEPT);
  EXPECT_NE(std::string(problem), "");
}

// Load takes what the file says and leaves the file knowing nothing of the panel until Save:
// a run that stops between the two leaves a full refresh to the next.
TEST(ShownFile, LoadMarksTheFileUnknownUntilSave) {
  const epdtest::TempDir dir;
  const std::string path = (dir / "shown.state").string();
  EPD_Shown known{};
  known.known = 1;
  known.partial_count = 4;
  known.shown_ms = 77;
  EPD_Shown_Write(path.c_str(), &known, nullptr, 0);

  EXPECT_EQ(EPD_Shown_Load(path.c_str(), nullptr, 0), EPD_SHOWN_FILE_READ);
  EPD_Shown in_library;
  EPD_Shown_Export(&in_library);
  EXPECT_TRUE(same(in_library, known));
  EPD_Shown in_file;
  EPD_Shown_Read(path.c_str(), &in_file, nullptr, 0);
  // Only known is cleared in the file; the count of 4 stays as it was written.
  EXPECT_EQ(in_file.known, 0u);
  EXPECT_EQ(in_file.partial_count, 4u);

  EXPECT_EQ(EPD_Shown_Save(path.c_str(), nullptr, 0), 0);
  EPD_Shown_Read(path.c_str(), &in_file, nullptr, 0);
  EXPECT_TRUE(same(in_file, known));

  char problem[128] = "";
  // A path below a regular file can be neither read nor written, and Load reports it as not kept
  // rather than as no file.
  const std::string nowhere = (dir / "shown.state" / "x").string();
  EXPECT_EQ(EPD_Shown_Load(nowhere.c_str(), problem, sizeof problem), EPD_SHOWN_FILE_NOT_KEPT);
  EXPECT_NE(std::string(problem), "");
  // The library's copy outlives this test's variables, so it is dropped before another test in the
  // process runs.
  EPD_Shown_Forget();
}

}  // namespace
