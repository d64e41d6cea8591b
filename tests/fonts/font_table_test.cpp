/*
 * Checks five bitmap fonts against a hand-written table of expected geometry. Each test runs once
 * per row of that table, and the fixture turns a character code, row and column into a byte and
 * bit of the font's data. The layout tests settle the table's size and glyph order, on which the
 * ink tests rely when they look for the rows a letter marks.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fonts/fonts.h"

namespace {

// Where each font puts the parts of its letters, row 0 being the top of the cell.
struct FontCase {
  const char* name;
  const FontRecord* font;
  const uint8_t* table;
  std::size_t table_size;
  uint16_t width;
  uint16_t height;
  // The width rounded up to whole bytes: 11 pixels take 2 bytes, 17 take 3.
  std::size_t bytes_per_row;
  std::size_t capital_a_offset;
  int capital_top;
  int baseline_row;  // lowest row of capitals and small letters
  int x_height_top;
  int descender_row;
  int underscore_top;
  int underscore_bottom;
};

// GoogleTest finds this overload through the namespace of FontCase, so it must stay in the same
// one; without it a failure would print the parameter as raw bytes.
void PrintTo(const FontCase& font_case, std::ostream* out) {
  *out << font_case.name;
}

const FontCase kFonts[] = {
    {"Font8", &Font8, Font8_Table, sizeof Font8_Table, 5, 8, 1, 264, 0, 5, 2, 7, 7, 7},
    {"Font12", &Font12, Font12_Table, sizeof Font12_Table, 7, 12, 1, 396, 1, 8, 3, 10, 11, 11},
    {"Font16", &Font16, Font16_Table, sizeof Font16_Table, 11, 16, 2, 1056, 2, 10, 4, 13, 15, 15},
    {"Font20", &Font20, Font20_Table, sizeof Font20_Table, 14, 20, 2, 1320, 2, 13, 5, 17, 18, 19},
    {"Font24", &Font24, Font24_Table, sizeof Font24_Table, 17, 24, 3, 2376, 3, 16, 6, 21, 22, 23},
};

class FontTable : public testing::TestWithParam<FontCase> {
 protected:
  const FontCase& font() const { return GetParam(); }
  std::size_t glyph_bytes() const { return font().bytes_per_row * font().height; }
  // Glyphs start at the space, code 32, so a smaller code would wrap to a huge offset. For Font16,
  // 'A' is (65 - 32) * 32 = 1056.
  std::size_t glyph_offset(int code) const {
    return static_cast<std::size_t>(code - 32) * glyph_bytes();
  }
  const uint8_t* row_bytes(int code, int row) const {
    return font().font->table + glyph_offset(code) +
           static_cast<std::size_t>(row) * font().bytes_per_row;
  }
  bool ink(int code, int column, int row) const {
    // The leftmost pixel is the highest bit: column 10 is byte 1, mask 0x20.
    return (row_bytes(code, row)[column / 8] & (0x80 >> (column % 8))) != 0;
  }
  bool row_inked(int code, int row) const {
    for (int column = 0; column < font().width; ++column) {
      if (ink(code, column, row)) {
        return true;
      }
    }
    return false;
  }
  // The first and last rows that hold ink, or nothing for a blank glyph.
  std::optional<std::pair<int, int>> ink_rows(int code) const {
    std::optional<std::pair<int, int>> rows;
    for (int row = 0; row < font().height; ++row) {
      if (row_inked(code, row)) {
        // The first inked row is kept while the last one moves down, so blank rows in between, as
        // under the dot of an i, do not end the range.
        rows = std::pair{rows ? rows->first : row, row};
      }
    }
    return rows;
  }
};

TEST_P(FontTable, RecordDescribesItsTable) {
  EXPECT_EQ(font().font->table, font().table);
  EXPECT_EQ(font().font->width, font().width);
  EXPECT_EQ(font().font->height, font().height);
  EXPECT_EQ(font().table_size, 95 * glyph_bytes());
  // The last glyph, the tilde, ends exactly at the end of the table.
  EXPECT_EQ(glyph_offset(126) + glyph_bytes(), font().table_size);
  EXPECT_EQ(glyph_offset('A'), font().capital_a_offset);
}

TEST_P(FontTable, OnlyTheSpaceIsBlank) {
  EXPECT_FALSE(ink_rows(' ').has_value());
  for (int code = 33; code <= 126; ++code) {
    EXPECT_TRUE(ink_rows(code).has_value()) << "code " << code;
  }
}

TEST_P(FontTable, NoInkPastTheWidth) {
  const std::size_t used_bits_in_last = font().width - 8 * (font().bytes_per_row - 1);
  // Covers the bits after the last column: a width of 17 in 3 bytes uses 1 bit of the last, giving
  // 0x7F. A width that fills its bytes gives 0.
  const uint8_t padding_mask = static_cast<uint8_t>(0xFF >> used_bits_in_last);
  for (int code = 32; code <= 126; ++code) {
    for (int row = 0; row < font().height; ++row) {
      EXPECT_EQ(row_bytes(code, row)[font().bytes_per_row - 1] & padding_mask, 0)
          << "code " << code << " row " << row;
    }
  }
}

TEST_P(FontTable, CapitalsFillTheCapitalRows) {
  for (int code : {'A', 'H'}) {
    const auto rows = ink_rows(code);
    // Leaves the test before an empty optional is dereferenced.
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->first, font().capital_top) << static_cast<char>(code);
    EXPECT_EQ(rows->second, font().baseline_row) << static_cast<char>(code);
  }
}

TEST_P(FontTable, SmallXFillsTheXHeightRows) {
  const auto rows = ink_rows('x');
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->first, font().x_height_top);
  EXPECT_EQ(rows->second, font().baseline_row);
}

TEST_P(FontTable, DescendersReachTheLowestDescenderRow) {
  for (int code : {'g', 'p', 'y'}) {
    const auto rows = ink_rows(code);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->second, font().descender_row) << static_cast<char>(code);
  }
}

TEST_P(FontTable, UnderscoreLiesOnItsRows) {
  for (int row = 0; row < font().height; ++row) {
    const bool on_underscore_rows = row >= font().underscore_top && row <= font().underscore_bottom;
    // Compares row by row, so a gap inside a two-row underscore fails too, which the first and
    // last rows alone would not show.
    EXPECT_EQ(row_inked('_', row), on_underscore_rows) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFonts, FontTable, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<FontCase>& info) {
                           // Becomes part of the test's name, so it must be unique and hold only
                           // letters, digits or underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
