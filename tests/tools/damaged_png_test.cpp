// Damaged PNG files are refused, never converted; a picture of the wrong size is refused
// from its header, before its pixels are decoded.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "panel/facts.h"
#include "tests/tools/png_chunks.h"
#include "tests/tools/png_files.h"
#include "tests/tools/tool_run.h"

namespace {

using epdtest::Bytes;
using epdtest::Chunk;

constexpr std::uint32_t kWidth = EPD_LANDSCAPE_WIDTH;
constexpr std::uint32_t kHeight = EPD_LANDSCAPE_HEIGHT;

// A landscape picture of one-byte palette indices, white and black.
const Bytes kPalette = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
constexpr std::uint8_t kBlackIndex = 1;

Chunk palette_header(std::uint32_t rows, int bit_depth = 8) {
  return {"IHDR", epdtest::header_data(kWidth, rows, bit_depth, PNG_COLOR_TYPE_PALETTE)};
}

Bytes black_rows(std::uint32_t rows) {
  return epdtest::plain_rows(rows, kWidth, kBlackIndex);
}

// The rows with one pixel of the last row set to `index`.
Bytes with_last_row_pixel(Bytes rows, std::size_t pixel, std::uint8_t index) {
  rows[rows.size() - kWidth + pixel] = index;
  return rows;
}

std::vector<Chunk> black_picture() {
  return {palette_header(kHeight),
          {"PLTE", kPalette},
          {"IDAT", epdtest::pixel_data(black_rows(kHeight))},
          {"IEND", {}}};
}

// The picture's data split into chunks of `size` bytes.
std::vector<Chunk> split_picture(std::size_t size) {
  const Bytes data = epdtest::pixel_data(black_rows(kHeight));
  std::vector<Chunk> c = {palette_header(kHeight), {"PLTE", kPalette}};
  for (std::size_t at = 0; at < data.size(); at += size) {
    c.push_back({"IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() +
                                   static_cast<std::ptrdiff_t>(std::min(at + size, data.size())))});
  }
  c.push_back({"IEND", {}});
  return c;
}

// The chunks with a sound text chunk before the end chunk: a layout that libpng reads row by
// row, where the usual one (picture chunks, then the end chunk) is inflated in one go.
std::vector<Chunk> with_text_at_end(std::vector<Chunk> c) {
  c.insert(c.end() - 1, Chunk{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}});
  return c;
}

// Each file is whole (it ends with its end chunk), so only the damage can refuse it.
struct Damage {
  const char* name;
  std::vector<Chunk> (*chunks)();
};

void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

const Damage kDamages[] = {
    {"index_past_palette",
     [] {
       auto c = black_picture();
       const std::uint8_t past = static_cast<std::uint8_t>(kPalette.size() / 3);
       c[2].data = epdtest::pixel_data(with_last_row_pixel(black_rows(kHeight), 100, past));
       return c;
     }},
    {"packed_index_past_palette",
     [] {
       // Two bits a pixel, three colours: the index 3 has none. One pixel of the last row.
       const std::size_t row_bytes = (kWidth * 2 + 7) / 8;
       Bytes rows = epdtest::plain_rows(kHeight, row_bytes, 0x55);
       rows[rows.size() - row_bytes + 30] = 0x5D;  // the second pixel of the byte is 3
       return std::vector<Chunk>{palette_header(kHeight, 2),
                                 {"PLTE", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xC8, 0x10, 0x2E}},
                                 {"IDAT", epdtest::pixel_data(rows)},
                                 {"IEND", {}}};
     }},
    {"transparency_longer_than_palette",
     [] {
       auto c = black_picture();
       c.insert(c.begin() + 2, Chunk{"tRNS", {0xFF, 0xFF, 0x00}});
       return c;
     }},
    {"end_chunk_checksum",
     [] {
       auto c = black_picture();
       c.back().bad_crc = true;
       return c;
     }},
    {"end_chunk_with_data",
     [] {
       auto c = black_picture();
       c.back().data = {0};
       return c;
     }},
    {"text_checksum_after_pixels",
     [] {
       auto c = black_picture();
       c.insert(c.end() - 1, Chunk{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}, true});
       return c;
     }},
    {"header_claims_fewer_rows",
     [] {
       auto c = black_picture();
       c[2].data = epdtest::pixel_data(black_rows(kHeight + 1));
       return c;
     }},
    {"header_claims_more_rows",
     [] {
       auto c = black_picture();
       c[2].data = epdtest::pixel_data(black_rows(kHeight - 1));
       return c;
     }},
    {"header_claims_fewer_rows_read_by_rows",
     [] {
       auto c = black_picture();
       c[2].data = epdtest::pixel_data(black_rows(kHeight + 1));
       return with_text_at_end(c);
     }},
    {"header_claims_more_rows_read_by_rows",
     [] {
       auto c = black_picture();
       c[2].data = epdtest::pixel_data(black_rows(kHeight - 1));
       return with_text_at_end(c);
     }},
    {"data_after_the_compressed_data_read_by_rows",
     [] {
       auto c = black_picture();
       c[2].data.insert(c[2].data.end(), {0x03, 0x00});
       return with_text_at_end(c);
     }},
    {"index_past_palette_read_by_rows",
     [] {
       auto c = black_picture();
       const std::uint8_t past = static_cast<std::uint8_t>(kPalette.size() / 3);
       c[2].data = epdtest::pixel_data(with_last_row_pixel(black_rows(kHeight), 100, past));
       return with_text_at_end(c);
     }},
    {"picture_chunk_checksum",
     [] {
       auto c = black_picture();
       c[2].bad_crc = true;
       return c;
     }},
    {"one_of_several_picture_chunks_checksum",
     [] {
       auto c = split_picture(20);
       c[3].bad_crc = true;
       return c;
     }},
    {"compressed_data_damaged",
     [] {
       auto c = black_picture();
       c[2].data[c[2].data.size() / 2] ^= 0x5A;
       return c;
     }},
    {"compressed_data_checksum",
     [] {
       auto c = black_picture();
       c[2].data.back() ^= 1;  // the last byte of the compressed data's own checksum
       return c;
     }},
    {"data_after_the_compressed_data",
     [] {
       auto c = black_picture();
       c[2].data.insert(c[2].data.end(), {0x03, 0x00});
       return c;
     }},
    {"row_filter_unknown",
     [] {
       auto c = black_picture();
       // Row 40 with the filter byte 5 (there are five filters, 0 to 4) and data that any
       // of them would turn into sound black pixels.
       Bytes rows = black_rows(kHeight);
       const std::size_t row = (kWidth + 1) * 40;
       rows[row] = 5;
       std::fill_n(rows.begin() + static_cast<std::ptrdiff_t>(row) + 1, kWidth, 0);
       c[2].data = epdtest::pixel_data(rows);
       return c;
     }},
    {"picture_chunks_apart",
     [] {
       auto c = split_picture(20);
       c.insert(c.begin() + 4, Chunk{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}});
       return c;
     }},
};

class DamagedPngTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedPngTest, IsRefusedWithNoOutput) {
  epdtest::TempDir dir;
  epdtest::write_bytes(dir / "photo.png", epdtest::png_file(GetParam().chunks()));

  const epdtest::ToolRun r =
      epdtest::run_tool({(dir / "photo.png").string(), "-o", (dir / "out.cpp").string()});

  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("epd-image: ")) << r.err;
  EXPECT_NE(r.err.find("photo.png: corrupt PNG file ("), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(dir.files(), std::vector<std::string>{"photo.png"});
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedPngTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return info.param.name;
                         });

// The files above differ from this one by their damage alone.
TEST(DamagedPng, TheSoundPictureConverts) {
  epdtest::TempDir dir;
  epdtest::write_bytes(dir / "photo.png", epdtest::png_file(black_picture()));

  const epdtest::ToolRun r =
      epdtest::run_tool({(dir / "photo.png").string(), "-o", (dir / "out.bin").string()});

  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes planes = epdtest::read_bytes(dir / "out.bin");
  ASSERT_EQ(planes.size(), 2u * EPD_PLANE_BYTES);
  // Every pixel black: the black plane holds nothing but the padding bits of each row.
  EXPECT_EQ(planes[0], 0x00);
  EXPECT_EQ(planes[EPD_LAST_BYTE_COLUMN], 0x3F);
}

// The 8-bit RGB `picture` as an Adam7 interlaced file.
void write_interlaced(const std::filesystem::path& path, const epdtest::PngPicture& picture) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> rgb(picture.samples.begin(), picture.samples.end());
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.height; ++y) {
    rows.push_back(rgb.data() + static_cast<std::size_t>(y) * picture.width * 3);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// Picture data in many chunks, and with a text chunk after it, read as in one.
TEST(DamagedPng, TheSoundPictureConvertsHoweverItsChunksLie) {
  epdtest::TempDir dir;
  epdtest::write_bytes(dir / "one.png", epdtest::png_file(black_picture()));
  const std::vector<std::pair<const char*, std::vector<Chunk>>> files = {
      {"many.png", split_picture(20)}, {"text.png", with_text_at_end(split_picture(20))}};
  ASSERT_EQ(
      epdtest::run_tool({(dir / "one.png").string(), "-o", (dir / "one.bin").string()}).status, 0);
  for (const auto& [name, chunks] : files) {
    SCOPED_TRACE(name);
    epdtest::write_bytes(dir / name, epdtest::png_file(chunks));
    const epdtest::ToolRun r =
        epdtest::run_tool({(dir / name).string(), "-o", (dir / "out.bin").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(epdtest::read_bytes(dir / "out.bin"), epdtest::read_bytes(dir / "one.bin"));
  }
}

// Adam7 pictures arrive row by row in seven passes; the checks must see them whole.
TEST(DamagedPng, AnInterlacedPictureConverts) {
  epdtest::TempDir dir;
  const epdtest::PngPicture picture = epdtest::marked_png(
      static_cast<int>(kWidth), static_cast<int>(kHeight), {255, 255, 255}, 10, 20, {0, 0, 0});
  epdtest::write_png(dir / "plain.png", picture);
  write_interlaced(dir / "interlaced.png", picture);

  const auto plain =
      epdtest::run_tool({(dir / "plain.png").string(), "-o", (dir / "a.bin").string()});
  const auto interlaced =
      epdtest::run_tool({(dir / "interlaced.png").string(), "-o", (dir / "b.bin").string()});

  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(interlaced.status, 0) << interlaced.err;
  EXPECT_EQ(epdtest::read_bytes(dir / "b.bin"), epdtest::read_bytes(dir / "a.bin"));
}

// A file of a few hundred bytes that claims a picture of `width` x `height` and stops after
// its first row of data: whatever is told about it was told from its header alone.
Bytes claimed_picture(std::uint32_t width, std::uint32_t height) {
  const Bytes file =
      epdtest::png_file({{"IHDR", epdtest::header_data(width, height, 8, PNG_COLOR_TYPE_RGB)},
                         {"IDAT", epdtest::pixel_data(epdtest::plain_rows(1, width * 3, 0xFF))}});
  return Bytes(file.begin(), file.end() - 4);  // the data chunk cut before its checksum
}

struct Claim {
  const char* name;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::string> options;
  const char* fault;
};

void PrintTo(const Claim& c, std::ostream* os) {
  *os << c.name;
}

const Claim kClaims[] = {
    // The size is wrong: said at once, the missing data never looked for.
    {"huge", 6324, 6324, {}, "photo.png: picture is 6324 x 6324; the panel takes"},
    {"one_row_short", kWidth, kHeight - 1, {}, "picture is 250 x 121; the panel takes"},
    {"huge_glyph_strip",
     6324,
     6324,
     {"--glyph", "32x64"},
     "glyphs of 32x64 need a picture 64 high"},
    {"glyph_strip_too_wide",
     16416,
     64,
     {"--glyph", "32x64"},
     "picture is 16416 x 64; a strip of glyphs is at most 16384 wide"},
    {"glyph_strip_one_glyph_short",
     31,
     64,
     {"--glyph", "32x64"},
     "picture is 31 x 64; glyphs of 32x64"},
    // The size is one the options take: the file is read on, and found cut.
    {"landscape", kWidth, kHeight, {}, "photo.png: truncated PNG file"},
    {"portrait", kHeight, kWidth, {}, "photo.png: truncated PNG file"},
    {"huge_fitted", 6324, 6324, {"--fit"}, "photo.png: truncated PNG file"},
    {"glyph_strip", 320, 64, {"--glyph", "32x64"}, "photo.png: truncated PNG file"},
    // The most pixels a picture may have, 250 million, and one row more; and a photograph
    // of 48 million pixels, well below it.
    {"at_the_pixel_limit", 20000, 12500, {"--fit"}, "photo.png: truncated PNG file"},
    {"past_the_pixel_limit",
     20000,
     12501,
     {"--fit"},
     "picture too large to convert (20000 x 12501)"},
    {"a_photograph", 8000, 6000, {"--fill"}, "photo.png: truncated PNG file"},
    // At most 65535 along a side, whose rows are held whole.
    {"at_the_side_limit", 65535, 2, {"--fit"}, "photo.png: truncated PNG file"},
    {"past_the_side_limit", 2, 65536, {"--fit"}, "picture too large to convert (2 x 65536)"},
};

class ClaimedSizeTest : public testing::TestWithParam<Claim> {};

TEST_P(ClaimedSizeTest, IsJudgedFromTheHeader) {
  const Claim& claim = GetParam();
  epdtest::TempDir dir;
  epdtest::write_bytes(dir / "photo.png", claimed_picture(claim.width, claim.height));
  std::vector<std::string> args = {(dir / "photo.png").string(), "-o", (dir / "out.bin").string()};
  args.insert(args.end(), claim.options.begin(), claim.options.end());

  const epdtest::ToolRun r = epdtest::run_tool(args);

  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(claim.fault), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(dir.files(), std::vector<std::string>{"photo.png"});
}

INSTANTIATE_TEST_SUITE_P(EveryClaim, ClaimedSizeTest, testing::ValuesIn(kClaims),
                         [](const testing::TestParamInfo<Claim>& info) { return info.param.name; });

}  // namespace
