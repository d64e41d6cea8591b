// libpng's full reader, strict, over a stream of bytes.
#include "tools/image/png_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "tools/image/image.h"

namespace epdimg {
namespace {

// sRGB's gamma as a gamma chunk holds it (1 / 2.2 in units of 1 / 100000).
constexpr png_fixed_point kSrgbGamma = 45455;
constexpr double kGammaUnit = 100000;

RowForm::Layout layout_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      return RowForm::Layout::kGrey;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return RowForm::Layout::kGreyAlpha;
    case PNG_COLOR_TYPE_RGB:
      return RowForm::Layout::kRgb;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return RowForm::Layout::kRgba;
    default:
      return RowForm::Layout::kPalette;
  }
}

}  // namespace

std::string palette_fault(const std::uint8_t* row, std::size_t count, int colours) {
  const auto past = std::find_if(row, row + count, [&](std::uint8_t i) { return i >= colours; });
  if (past == row + count) {
    return "";
  }
  return "pixel index " + std::to_string(*past) + " past the " + std::to_string(colours) +
         " colours of the palette";
}

PngReader::PngReader(ByteSource& source) : source_(source) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
  info_ = png_ ? png_create_info_struct(png_) : nullptr;
  if (!info_) {
    png_destroy_read_struct(&png_, nullptr, nullptr);
    throw ImageError("out of memory reading the PNG file");
  }
  png_set_read_fn(png_, this, on_read);
  png_set_benign_errors(png_, 1);  // told to on_warning, and so faults all the same
  // Some widely shipped sRGB profiles are known to be slightly off; a file that carries one
  // is not damaged.
  png_set_option(png_, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
}

PngReader::~PngReader() {
  png_destroy_read_struct(&png_, &info_, nullptr);
}

PngReader& PngReader::of(png_structp png) {
  return *static_cast<PngReader*>(png_get_error_ptr(png));
}

void PngReader::on_error(png_structp png, png_const_charp message) {
  PngReader& self = of(png);
  if (self.fault_.empty()) {
    self.fault_ = message;
  }
  png_longjmp(png, 1);
}

// The first warning is the fault; libpng goes on, and the step that met it fails.
void PngReader::on_warning(png_structp png, png_const_charp message) {
  if (of(png).fault_.empty()) {
    of(png).fault_ = message;
  }
}

// A read that fails (a read error, a file past the size limit) is told as it is.
void PngReader::on_read(png_structp png, png_bytep out, std::size_t count) {
  auto& self = *static_cast<PngReader*>(png_get_io_ptr(png));
  std::size_t got = 0;
  bool failed = false;
  try {
    got = self.source_.read(out, count);
  } catch (const ImageError& e) {
    self.fault_ = e.what();
    failed = true;
  }
  if (failed) {
    png_longjmp(png, 1);
  }
  if (got < count) {
    self.truncated_ = true;
    png_error(png, "the file ends in the middle of a chunk");
  }
}

std::string PngReader::fault() const {
  if (truncated_) {
    return "truncated PNG file (it ends before its end chunk)";
  }
  if (fault_.starts_with("cannot read") || fault_.starts_with("file too large")) {
    return fault_;
  }
  return "corrupt PNG file (" + fault_ + ")";
}

bool PngReader::read_header() {
  if (setjmp(png_jmpbuf(png_))) {
    return false;
  }
  png_read_info(png_, info_);
  width_ = png_get_image_width(png_, info_);
  height_ = png_get_image_height(png_, info_);
  interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  bit_depth_ = png_get_bit_depth(png_, info_);  // as stored: packing makes it 8 below
  bits_per_pixel_ = png_get_channels(png_, info_) * bit_depth_;
  if (png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    png_get_PLTE(png_, info_, &palette, &colours_);
  }
  // One byte a sample below eight bits, palette indices as they are; each pass of an
  // interlaced picture read as a picture of its own.
  png_set_packing(png_);
  png_read_update_info(png_, info_);
  row_bytes_ = png_get_rowbytes(png_, info_);
  return fault_.empty();
}

RowForm PngReader::form() {
  RowForm form;
  const int color_type = png_get_color_type(png_, info_);
  form.layout = layout_of(color_type);
  form.bit_depth = bit_depth_;
  form.max_value = (1 << form.bit_depth) - 1;
  form.width = static_cast<int>(width_);
  // An sRGB chunk, no gamma chunk, or sRGB's gamma: the sRGB curve. A profile (iCCP) is not
  // applied: its gamma chunk, if any, is taken as a reader without colour management does.
  png_fixed_point gamma = 0;
  if (!png_get_valid(png_, info_, PNG_INFO_sRGB) && png_get_gAMA_fixed(png_, info_, &gamma) &&
      gamma > 0 && gamma != kSrgbGamma && gamma != kSrgbGamma - 1) {
    form.gamma = static_cast<float>(kGammaUnit / gamma);
  }
  png_colorp palette = nullptr;
  int colours = 0;
  if (png_get_PLTE(png_, info_, &palette, &colours)) {
    for (int i = 0; i < colours; ++i) {
      form.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    }
  }
  png_bytep alpha = nullptr;
  int alphas = 0;
  png_color_16p clear = nullptr;
  if (png_get_tRNS(png_, info_, &alpha, &alphas, &clear)) {
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
      form.palette_alpha.assign(alpha, alpha + alphas);
    } else if (clear) {
      form.transparent = std::array<std::uint16_t, 3>{
          color_type == PNG_COLOR_TYPE_GRAY ? clear->gray : clear->red, clear->green, clear->blue};
    }
  }
  return form;
}

bool PngReader::read_row(std::uint8_t* row) {
  const int pass = interlaced_ ? png_get_current_pass_number(png_) : 0;
  pass_width_ = interlaced_ ? PNG_PASS_COLS(width_, pass) : width_;
  if (setjmp(png_jmpbuf(png_))) {
    return false;
  }
  png_read_row(png_, row, nullptr);
  return fault_.empty() && check_indices(row);
}

bool PngReader::read_end() {
  if (setjmp(png_jmpbuf(png_))) {
    return false;
  }
  png_read_end(png_, nullptr);
  return fault_.empty();
}

// A fault libpng told of before stays the one told.
bool PngReader::check_indices(const std::uint8_t* row) {
  if (colours_ < 0) {
    return true;
  }
  const std::string fault = palette_fault(row, pass_width_, colours_);
  if (!fault.empty()) {
    fault_ = fault;
  }
  return fault.empty();
}

}  // namespace epdimg
