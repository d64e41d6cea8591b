// The panel's facts in the converter's texts: its usage, its errors and the comments of the
// tables it writes.
#include <cstdio>
#include <utility>

#include "tools/image/image.h"

namespace epdimg {
namespace {

std::string size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Six digits and the terminating zero fit the eight bytes for a 24-bit colour. The zero padding
// keeps a colour's place values: 0x0000FF becomes "0000FF", not "FF".
std::string hex_rgb(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

}  // namespace

// Copies the text once from left to right, putting a value in place of each {name} found in the
// table. A value put in goes to `out` and is not scanned again, so braces in it would stay as they
// are.
std::string panel_text(std::string_view text) {
  const std::pair<std::string_view, std::string> facts[] = {
      {"landscape", size(kLandscapeWidth, kLandscapeHeight)},
      {"portrait", size(kLandscapeHeight, kLandscapeWidth)},
      {"rows", std::to_string(EPD_HEIGHT)},
      {"row_bytes", std::to_string(EPD_ROW_BYTES)},
      {"row_bits", std::to_string(EPD_ROW_BYTES * 8)},
      {"last_x", std::to_string(kLandscapeWidth - 1)},
      {"last_y", std::to_string(kLandscapeHeight - 1)},
      {"planes_bytes", std::to_string(2 * EPD_PLANE_BYTES)},
      {"white", hex_rgb(EPD_INK_WHITE_RGB)},
      {"black", hex_rgb(EPD_INK_BLACK_RGB)},
      {"red", hex_rgb(EPD_INK_RED_RGB)},
      {"memory", std::to_string(kMemoryBoundMegabytes)},
      {"max_pixels", std::to_string(kMaxPixels / 1'000'000)},
  };
  std::string out;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    // The search starts at the opening brace, so a closing brace standing before it is copied as
    // plain text. With either brace missing `close` is npos, and the rest of the text goes out
    // unchanged.
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      out += text;
      break;
    }
    out += text.substr(0, open);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    bool known = false;
    for (const auto& [fact, value] : facts) {
      if (name == fact) {
        out += value;
        known = true;
      }
    }
    // An unknown name is copied with its braces, up to the first closing one. In "{a {rows}" the
    // name is thus "a {rows", and nothing in it is replaced.
    if (!known) {
      out += text.substr(open, close - open + 1);  // a brace of the text itself
    }
    text.remove_prefix(close + 1);
  }
  return out;
}

}  // namespace epdimg
