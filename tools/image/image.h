// Picture conversion for the panel: PNG in, the panel's three inks out, laid out as the
// two plane bitmaps of a full picture or as the window pictures of the clock glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "epaper213/panel/facts.h"

namespace epdimg {

// A fault in a file or an argument, told to the user as one line.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The landscape view of the panel: as wide as it has rows (picture rows), as high as it has
// pixel columns (picture columns).
inline constexpr int kLandscapeWidth = EPD_LANDSCAPE_WIDTH;
inline constexpr int kLandscapeHeight = EPD_LANDSCAPE_HEIGHT;

// Light intensities from 0 to 1, sRGB primaries, no gamma.
struct Linear {
  float r = 1;
  float g = 1;
  float b = 1;
};

struct LinearImage {
  int width = 0;
  int height = 0;
  std::vector<Linear> pixels;  // row after row, top row first

  const Linear& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum class Ink : std::uint8_t { kWhite, kBlack, kRed };

struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<Ink> pixels;

  InkImage() = default;
  InkImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  Ink& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Ink at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The colours the panel shows, as 8-bit sRGB, for previews and for colour matching.
struct Srgb8 {
  std::uint8_t r, g, b;
};
Srgb8 ink_colour(Ink ink);
float srgb_to_linear(std::uint8_t value);
// The same for all 256 values at once, for loops over many pixels.
const std::array<float, 256>& srgb_to_linear_table();
// The colour a fraction `t` of the way from one colour to another in CIELAB: a tone that
// dithers into those two colours alone.
Srgb8 blend_in_lab(Srgb8 from, Srgb8 to, double t);

// ---- Reading -----------------------------------------------------------------------------

// What a caller can take: throws ImageError for a picture size it cannot use.
using SizeCheck = std::function<void(int width, int height)>;

// Any PNG that libpng reads (palette, grey, grey+alpha, RGB, RGBA, 1 to 16 bits), composited
// on white. Throws ImageError for a missing, non-PNG, truncated or oversized file, for one
// that libpng finds damaged (its warnings included) or whose palette indices run past its
// palette, and for whatever `check_size` refuses: it is given the size from the file's
// header, before any pixel is decoded.
LinearImage read_png(const std::filesystem::path& path, const SizeCheck& check_size = {});

// ---- Geometry ----------------------------------------------------------------------------

// Scales into width x height keeping the aspect, centred on white (area average).
LinearImage fit(const LinearImage& image, int width, int height);

// Throws ImageError unless `width` x `height` is the landscape or the portrait size.
void check_panel_size(int width, int height);

// A 250 x 122 landscape picture as it is, or a 122 x 250 portrait one turned to landscape:
// portrait pixel (px, py) is landscape pixel (py, 121 - px). Other sizes throw ImageError.
LinearImage to_landscape(const LinearImage& image);

// The shape --fit scales into: landscape for wide pictures, portrait for tall ones.
struct Size {
  int width;
  int height;
};
Size fit_target(const LinearImage& image);

// ---- Colour ------------------------------------------------------------------------------

// kFloydSteinberg and kAtkinson spread the error in linear light, as light mixes on its way
// to the eye; kFloydSteinbergLab spreads it in CIELAB, as earlier versions' Floyd-Steinberg
// did, to make their pictures again byte for byte.
enum class Dither { kNone, kFloydSteinberg, kAtkinson, kFloydSteinbergLab };

// Every pixel becomes one ink: the nearest in CIELAB, or with the error spread to the
// neighbours. Greys never become red; dithered, no colour without a red hue does.
InkImage map_inks(const LinearImage& image, Dither dither);

// ---- Whole pictures ----------------------------------------------------------------------

// What the panel will show of a picture, in the landscape view: a picture of the panel's
// size in either orientation as it is, or with `fit` one of any other size scaled into it.
// Throws ImageError for another size without `fit`.
InkImage panel_inks(const LinearImage& picture, bool fit, Dither dither);

// A picture read for the panel: the file as read_png reads it, or with `fit` and a size other
// than the panel's, fit() of it into fit_target(). A picture to fit is scaled row by row as
// it is decoded, so that a large one never lies in memory whole. Without `fit` a size other
// than the panel's throws ImageError, judged before any pixel is decoded.
struct PanelPicture {
  LinearImage image;        // of the panel's size, in landscape or portrait
  bool one_colour = false;  // whether every pixel of the file has the same colour
};
PanelPicture read_panel_picture(const std::filesystem::path& path, bool fit);

// One line for a conversion that lost the picture: every pixel came out the same ink
// although the picture has more than one colour (a light blue comes out all white without
// dithering). Empty when the inks keep something of the picture.
std::string single_ink_warning(const LinearImage& picture, const InkImage& inks, Dither dither);
// The same, told whether the picture has one colour.
std::string single_ink_warning(bool one_colour, const InkImage& inks, Dither dither);

// ---- Panel forms -------------------------------------------------------------------------

inline constexpr int kRowBytes = EPD_ROW_BYTES;
inline constexpr int kPlaneBytes = EPD_PLANE_BYTES;

using Plane = std::array<std::uint8_t, kPlaneBytes>;
struct Planes {
  Plane black;  // 0 bit: black
  Plane red;    // 0 bit: red
};

// Landscape pixel (x, y) is picture row x, picture column y; the six padding bits of each
// row are 1 in both planes.
Planes to_planes(const InkImage& landscape);
// What the panel shows for two planes, as a landscape picture. A pixel marked in both
// planes shows red.
InkImage from_planes(const Planes& planes);

// A glyph of `rows` x `columns`: in the landscape view `rows` wide and `columns` tall.
struct GlyphShape {
  int rows;
  int columns;  // a multiple of 8
  int bytes() const { return rows * columns / 8; }
};
// Parses "32x64"; throws ImageError.
GlyphShape parse_glyph_shape(const std::string& text);

// A landscape strip of glyphs side by side, `shape.rows` wide each, `shape.columns` tall.
// Glyph row i is x offset i, glyph column p is y offset p; 1 is white, 0 black, and red
// prints black (the windows reach the black memory only). Throws ImageError for a strip
// of the wrong size.
std::vector<std::uint8_t> to_glyphs(const InkImage& strip, GlyphShape shape);
// Throws ImageError unless a strip of `width` x `height` holds whole glyphs of `shape`.
void check_glyph_strip(int width, int height, GlyphShape shape);
InkImage from_glyphs(const std::vector<std::uint8_t>& bytes, GlyphShape shape);

// ---- Writing -----------------------------------------------------------------------------

struct Table {
  std::string name;
  std::string comment;  // one line saying what the table holds
  std::vector<std::uint8_t> bytes;
};

// C source defining the tables, 16 bytes a line, which compiles as C and as C++ (with C
// linkage there). `source_name` goes in the heading comment; `include` (may be empty) is
// included first so that a header's declarations are checked against the definitions.
std::string c_source(const std::vector<Table>& tables, const std::string& source_name,
                     const std::string& include);

// A header declaring the tables with their sizes, for C and C++, with an include guard made
// of `file_name` (the header's own name).
std::string c_header(const std::vector<Table>& tables, const std::string& source_name,
                     const std::string& file_name);

// An 8-bit RGB PNG of the inks in the panel's colours.
std::vector<std::uint8_t> encode_png(const InkImage& image);

// Writes `bytes` to `path` whole or not at all: a regular file (or the target of a link) is
// replaced only once the new one is complete, a device or FIFO is written in place, and "-"
// is standard output. Throws ImageError.
void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes);

struct Output {
  std::string path;
  std::vector<std::uint8_t> bytes;
};
// The same for several outputs, none put in place unless every one could be written. A
// failure is thrown as ImageError with the output's path in front.
void write_outputs(const std::vector<Output>& outputs);

bool is_identifier(const std::string& name);

// `text` with the panel's facts put in for their names: {landscape} and {portrait} (the
// picture sizes, "W x H"), {rows}, {row_bytes}, {row_bits}, {last_column}, {planes_bytes}
// (both planes), and {white}, {black} and {red} (the inks as RRGGBB).
std::string panel_text(std::string_view text);

}  // namespace epdimg
