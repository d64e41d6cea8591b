// Picture conversion for the panel: PNG, JPEG or PNM in, the panel's three inks out, laid out as
// the two plane bitmaps of a full picture or as the window pictures of the clock glyphs.
#pragma once

#include <array>
#include <cstddef>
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

// The landscape view of the panel, x from the left edge and y from the top: as wide as a
// plane has rows, as high as a plane row has pixels.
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

enum class Ink : std::uint8_t {
  kWhite = EPD_INK_WHITE,
  kBlack = EPD_INK_BLACK,
  kRed = EPD_INK_RED
};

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

// The most pixels a picture may have, judged from its header before any pixel is decoded: a
// 200-megapixel photograph passes, a tiny file that claims a vast size does not.
inline constexpr std::uint64_t kMaxPixels = 250'000'000;
// And the most along either side: a row is held whole, in the reader and the scaler.
inline constexpr std::uint32_t kMaxSide = 65535;

// The most memory reading and converting a picture takes, whatever its size: files are read
// a block at a time and pictures a row at a time.
inline constexpr int kMemoryBoundMegabytes = 64;

// A picture file: PNG (every colour type, bit depth and interlace), JPEG (baseline or
// progressive, turned as its EXIF orientation says), or binary PNM (P4, P5, P6). The format
// is told by the file's first bytes, never by its name; "-" is standard input. Colours are
// sRGB unless the file says otherwise (a PNG's gamma); transparency lies on white. Throws
// ImageError for a missing, unknown, truncated, damaged or oversized file (warnings of the
// PNG and JPEG libraries count as damage, and so do palette indices past the palette), and
// for whatever `check_size` refuses: it is given the size the picture is shown at, before
// any pixel is decoded.
LinearImage read_picture(const std::string& path, const SizeCheck& check_size = {});

// A picture held in memory, 8 bits a sample: grey, RGB, or RGB with (straight) alpha, the
// forms of a Pillow image in mode "L", "RGB" or "RGBA". `stride` is the bytes from a row to
// the next.
enum class PixelFormat { kGrey, kRgb, kRgba };
struct PixelView {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::kRgb;
  const std::uint8_t* data = nullptr;
  std::size_t stride = 0;
};

// ---- Geometry ----------------------------------------------------------------------------

// Scales into width x height keeping the aspect, centred on white (area average).
LinearImage fit(const LinearImage& image, int width, int height);

// Throws ImageError unless `width` x `height` is the landscape or the portrait size.
void check_panel_size(int width, int height);

// A 250 x 122 landscape picture as it is, or a 122 x 250 portrait one turned to landscape:
// portrait pixel (px, py) is landscape pixel (py, 121 - px). Other sizes throw ImageError.
LinearImage to_landscape(const LinearImage& image);

// The picture turned `degrees` clockwise: 0, 90, 180 or 270.
LinearImage turned(const LinearImage& image, int degrees);

// The shape --fit scales into: landscape for wide pictures, portrait for tall ones.
struct Size {
  int width;
  int height;
};
Size fit_target(const LinearImage& image);

// How a picture is laid on the panel, in the order of the steps: turned (after the file's
// own orientation) by `rotate` degrees clockwise; then, unless it has the panel's size in
// either orientation, scaled: kFit to lie within the panel whole, on margins of
// `background`; kFill to cover the panel, the overflow cut off. `gravity` says where a
// fitted picture lies, or which part of a filled one is kept. Scaling averages areas in
// linear light. A wide picture takes the landscape view, a tall one the portrait view.
enum class Scaling { kNone, kFit, kFill };
enum class Gravity {
  kCenter,
  kNorth,
  kNorthEast,
  kEast,
  kSouthEast,
  kSouth,
  kSouthWest,
  kWest,
  kNorthWest
};
struct Framing {
  Scaling scaling = Scaling::kNone;  // kNone: the picture must have the panel's size
  Gravity gravity = Gravity::kCenter;
  int rotate = 0;  // 0, 90, 180 or 270
  Ink background = Ink::kWhite;
};

// ---- Colour ------------------------------------------------------------------------------

// kFloydSteinberg and kAtkinson spread the error in linear light, as light mixes on its way
// to the eye; kFloydSteinbergLab spreads it in CIELAB, as earlier versions' Floyd-Steinberg
// did, to make their pictures again byte for byte.
enum class Dither { kNone, kFloydSteinberg, kAtkinson, kFloydSteinbergLab };

// Every pixel becomes one ink: the nearest in CIELAB, or with the error spread to the
// neighbours. Greys never become red; dithered, no colour without a red hue does.
InkImage map_inks(const LinearImage& image, Dither dither);

// ---- Whole pictures ----------------------------------------------------------------------

// A picture framed for the panel: of the panel's size, in landscape or portrait (give it to
// to_landscape(), then map_inks()), and whether every pixel the source had was of one colour
// (for single_ink_warning()). It is read a row at a time into the scaler, so that memory
// stays within kMemoryBoundMegabytes whatever the picture's size; a size that the framing
// cannot take throws ImageError before any pixel is decoded.
struct PanelPicture {
  LinearImage image;
  bool one_colour = false;
};
PanelPicture read_panel_picture(const std::string& path, const Framing& framing);
PanelPicture panel_picture(const PixelView& pixels, const Framing& framing);
// A picture in memory in linear light, at its own size (a window, say).
LinearImage linear_picture(const PixelView& pixels);
PanelPicture panel_picture(const LinearImage& picture, const Framing& framing);

// What the panel will show of a framed picture, in the landscape view.
InkImage panel_inks(const PanelPicture& picture, Dither dither);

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

// Landscape pixel (x, y) is bit y of plane row x; the six padding bits after y 121 of each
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
// picture sizes, "W x H"), {last_x} and {last_y} (the landscape view's last x and y),
// {rows}, {row_bytes} and {row_bits} (a plane's rows, and a row's bytes and bits), {planes_bytes}
// (both planes), {white}, {black} and {red} (the inks as RRGGBB), and the converter's own
// bounds: {memory} (megabytes) and {max_pixels} (millions of pixels).
std::string panel_text(std::string_view text);

}  // namespace epdimg
