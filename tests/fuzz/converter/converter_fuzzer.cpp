// The picture converter fuzzed: arbitrary files as PNG through epd-image's command line,
// in-process, with options taken from the input's first bytes. Beyond what the sanitizers
// catch, every run ends one of two ways:
//   - status 1, one line on standard error naming the input, and no output file;
//   - status 0, nothing on standard error but at most the one-line warning of a picture
//     whose pixels all came out one ink, and a whole output: raw planes of the panel's
//     size with their padding bits set and no pixel both black and red, glyph bytes for
//     whole glyphs, a preview PNG that reads back in the panel's inks, or C++ source that
//     ends its last table.
// Either way nothing else is left in the folder (no temporary file).
//
// The input, front to back: a byte of options (bits 0-1 the format, 2-3 the dithering,
// bit 4 --fit, bit 5 --glyph), a byte of glyph rows and one of glyph columns (used with
// --glyph), then the file.
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "panel/facts.h"
#include "tools/image/cli.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kBlackRgb = EPD_INK_BLACK_RGB;
constexpr int kWhiteRgb = EPD_INK_WHITE_RGB;
constexpr int kRedRgb = EPD_INK_RED_RGB;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "converter fuzzer: %s\n", what.c_str());
  std::abort();
}

const fs::path& folder() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "epd-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      fail("cannot make a scratch folder");
    }
    return fs::path(pattern);
  }();
  return path;
}

void write_file(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    fail("cannot write the input file");
  }
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Format { kSource, kRaw, kPng };

struct Run {
  std::vector<std::string> args;
  Format format = Format::kSource;
  bool glyphs = false;
  int glyph_rows = 0;
  int glyph_columns = 0;
};

Run options(std::uint8_t flags, std::uint8_t rows, std::uint8_t columns) {
  static const char* const kFormats[] = {"c", "raw", "png", "raw"};
  static const char* const kDithers[] = {"none", "floyd", "atkinson", "none"};
  Run run;
  run.format = static_cast<Format>((flags & 3) == 3 ? 1 : flags & 3);
  run.args = {"--format", kFormats[flags & 3], "--dither", kDithers[(flags >> 2) & 3]};
  run.glyphs = (flags & 0x20) != 0;
  if (run.glyphs) {
    run.glyph_rows = rows % EPD_LANDSCAPE_WIDTH + 1;
    run.glyph_columns = (columns % EPD_ROW_BYTES + 1) * 8;
    run.args.insert(run.args.end(), {"--glyph", std::to_string(run.glyph_rows) + "x" +
                                                    std::to_string(run.glyph_columns)});
  } else if ((flags & 0x10) != 0) {
    run.args.push_back("--fit");
  }
  return run;
}

bool bit_clear(const std::uint8_t* row, int column) {
  return (row[column / 8] & (0x80 >> (column % 8))) == 0;
}

void check_planes(const Bytes& out) {
  if (out.size() != 2u * EPD_PLANE_BYTES) {
    fail("raw planes of " + std::to_string(out.size()) + " bytes");
  }
  for (int r = 0; r < EPD_HEIGHT; ++r) {
    const std::uint8_t* black = out.data() + r * EPD_ROW_BYTES;
    const std::uint8_t* red = black + EPD_PLANE_BYTES;
    for (int c = 0; c < EPD_ROW_BYTES * 8; ++c) {
      const bool padding = c >= EPD_WIDTH;
      if (padding && (bit_clear(black, c) || bit_clear(red, c))) {
        fail("a padding bit of the planes is 0");
      }
      if (bit_clear(black, c) && bit_clear(red, c)) {
        fail("a pixel is both black and red");
      }
    }
  }
}

void check_glyphs(const Bytes& out, const Run& run) {
  const std::size_t glyph_bytes = static_cast<std::size_t>(run.glyph_rows) * run.glyph_columns / 8;
  if (out.empty() || out.size() % glyph_bytes != 0) {
    fail("glyph bytes of " + std::to_string(out.size()) + " for glyphs of " +
         std::to_string(glyph_bytes));
  }
}

// Every pixel of the preview is one of the panel's inks; its size is the panel's for planes,
// the strip's for glyphs.
void check_preview(const Bytes& out, const Run& run) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, out.data(), out.size())) {
    fail(std::string("the preview does not read back: ") + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  Bytes rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    fail(std::string("the preview does not read back: ") + image.message);
  }
  const bool panel_size =
      image.width == EPD_LANDSCAPE_WIDTH && image.height == EPD_LANDSCAPE_HEIGHT;
  const bool strip_size = static_cast<int>(image.height) == run.glyph_columns &&
                          image.width % static_cast<unsigned>(run.glyph_rows) == 0;
  if (!(run.glyphs ? strip_size : panel_size)) {
    fail("a preview of " + std::to_string(image.width) + " x " + std::to_string(image.height));
  }
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const int c = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    if (c != kWhiteRgb && c != kBlackRgb && (run.glyphs || c != kRedRgb)) {
      fail("a preview pixel is none of the panel's inks");
    }
  }
}

void check_source(const Bytes& out) {
  const std::string text(out.begin(), out.end());
  if (!text.starts_with("//") || !text.ends_with("};\n\n#ifdef __cplusplus\n}\n#endif\n")) {
    fail("C source that does not end its last table and its C++ linkage");
  }
}

void check_output(const Bytes& out, const Run& run) {
  switch (run.format) {
    case Format::kRaw:
      return run.glyphs ? check_glyphs(out, run) : check_planes(out);
    case Format::kPng:
      return check_preview(out, run);
    case Format::kSource:
      return check_source(out);
  }
}

std::vector<std::string> left_in_folder() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  Run run = options(data[0], data[1], data[2]);
  const fs::path input = folder() / "in.png";
  const fs::path output = folder() / "out";
  write_file(input, data + 3, size - 3);
  run.args.insert(run.args.end(), {input.string(), "-o", output.string()});

  std::ostringstream out;
  std::ostringstream err;
  const int status = epdimg::run(run.args, out, err);

  const std::string message = err.str();
  if (status == 1) {
    const bool one_line = message.find('\n') == message.size() - 1;
    if (!message.starts_with("epd-image: " + input.string() + ": ") || !one_line) {
      fail("a refusal that is not one line naming the input: " + message);
    }
    if (fs::exists(output)) {
      fail("a refused input left an output file");
    }
  } else if (status == 0) {
    const std::string one_ink = "epd-image: warning: " + input.string() + ": every pixel came out ";
    const bool warned = message.starts_with(one_ink) && message.find('\n') == message.size() - 1;
    if (!message.empty() && !warned) {
      fail("a conversion that said something: " + message);
    }
    check_output(read_file(output), run);
    fs::remove(output);
  } else {
    fail("exit status " + std::to_string(status));
  }
  if (left_in_folder() != std::vector<std::string>{"in.png"}) {
    fail("a file was left beside the input and the output");
  }
  return 0;
}
