// Laying a picture on the panel as it is read: turned, scaled to fit or to fill, and placed
// by its gravity on margins of the background colour.
//
// The scaler takes the rows as they are stored and scales them to the size that the turned
// picture is to have, turned back; the small result is then turned. So a picture of any
// size and orientation is held only as its scaled rows.
#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/image/image.h"
#include "tools/image/orientation.h"
#include "tools/image/rows.h"
#include "tools/image/scaling.h"

namespace epdimg {
namespace {

bool panel_size(Size size) {
  return (size.width == kLandscapeWidth && size.height == kLandscapeHeight) ||
         (size.width == kLandscapeHeight && size.height == kLandscapeWidth);
}

bool same(const Linear& a, const Linear& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The margins' colour: an ink exactly, so that it comes out as that ink.
Linear light_of(Ink ink) {
  if (ink == Ink::kWhite) {
    return {1, 1, 1};
  }
  const Srgb8 c = ink_colour(ink);
  return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)};
}

// Where a picture begins along an axis with `free` pixels to spare (fewer than none when it
// overflows): at the start, the middle or the end.
int offset(int free, int side) {
  return side < 0 ? 0 : side > 0 ? free : free / 2;
}

struct Sides {
  int across;  // -1 west, 0 centre, 1 east
  int down;    // -1 north, 0 centre, 1 south
};

Sides sides(Gravity gravity) {
  switch (gravity) {
    case Gravity::kNorth:
      return {0, -1};
    case Gravity::kNorthEast:
      return {1, -1};
    case Gravity::kEast:
      return {1, 0};
    case Gravity::kSouthEast:
      return {1, 1};
    case Gravity::kSouth:
      return {0, 1};
    case Gravity::kSouthWest:
      return {-1, 1};
    case Gravity::kWest:
      return {-1, 0};
    case Gravity::kNorthWest:
      return {-1, -1};
    case Gravity::kCenter:
      break;
  }
  return {0, 0};
}

// Takes a picture's rows, scaling them when it is to be fitted or filled, and sees whether
// every pixel has the colour of the first.
class FramedRows : public RowSink {
 public:
  explicit FramedRows(const Framing& framing) : framing_(framing) {}

  void begin(const PictureShape& shape) override {
    orientation_ = shape.orientation.turned(framing_.rotate);
    width_ = shape.width;
    const Size shown = orientation_.shown({shape.width, shape.height});
    if (framing_.scaling == Scaling::kNone || panel_size(shown)) {
      check_panel_size(shown.width, shown.height);
      whole_ = {shape.width, shape.height,
                std::vector<Linear>(static_cast<std::size_t>(shape.width) * shape.height)};
      return;
    }
    target_ = fit_target(shown);
    const Size stored{shape.width, shape.height};
    crop_ = {0, 0, stored};
    const Size scaled = framing_.scaling == Scaling::kFit ? scaled_size(shown, target_)
                                                          : filled_crop(stored, shown);
    row_.resize(static_cast<std::size_t>(shape.width));
    scaler_.emplace(crop_.size,
                    orientation_.transpose ? Size{scaled.height, scaled.width} : scaled);
  }
  Linear* next_row() override {
    if (scaler_) {
      return row_.data();
    }
    return &whole_.pixels[static_cast<std::size_t>(rows_) * width_];
  }
  void take_row() override {
    const Linear* row = next_row();
    if (rows_ == 0) {
      first_ = row[0];
    }
    one_colour_ = one_colour_ &&
                  std::all_of(row, row + width_, [&](const Linear& c) { return same(c, first_); });
    if (scaler_ && rows_ >= crop_.top && rows_ < crop_.top + crop_.size.height) {
      std::copy_n(row + crop_.left, crop_.size.width, scaler_->next_row());
      scaler_->take_row();
    }
    ++rows_;
  }

  PanelPicture finish() {
    LinearImage image = scaler_ ? scaler_->finish() : std::move(whole_);
    if (!orientation_.upright()) {
      image = orientation_.apply(image);
    }
    if (scaler_) {
      image = place(image, target_, framing_.gravity, light_of(framing_.background));
    }
    return {std::move(image), one_colour_};
  }

 private:
  // The part of the stored picture that is scaled: all of it, or for --fill the part its
  // gravity keeps, so that only the kept part is ever scaled, whatever the picture's shape.
  struct Crop {
    int left;
    int top;
    Size size;
  };

  // Chooses the part of the stored picture that fills the target, as the gravity says in
  // the shown picture's frame, and returns the target: the size the kept part scales to.
  Size filled_crop(Size stored, Size shown) {
    const double scale = std::max(static_cast<double>(target_.width) / shown.width,
                                  static_cast<double>(target_.height) / shown.height);
    const auto kept = [&](int target, int side) {
      return std::clamp(static_cast<int>(std::lround(target / scale)), 1, side);
    };
    const Size keep{kept(target_.width, shown.width), kept(target_.height, shown.height)};
    const Sides s = sides(framing_.gravity);
    const int x = offset(shown.width - keep.width, s.across);
    const int y = offset(shown.height - keep.height, s.down);
    // The same rectangle in the stored picture: shown x runs along stored u (y when
    // turned), counted from the far side when flipped.
    const Orientation& o = orientation_;
    const int u0 = o.transpose ? y : x;
    const int v0 = o.transpose ? x : y;
    const Size span = o.shown(keep);  // along stored u and v
    crop_ = {o.flip_x ? stored.width - u0 - span.width : u0,
             o.flip_y ? stored.height - v0 - span.height : v0, span};
    return target_;
  }

  Framing framing_;
  Orientation orientation_;
  Crop crop_{0, 0, {0, 0}};
  std::vector<Linear> row_;  // a stored row, when only part of it is scaled
  int width_ = 0;            // of the stored rows
  Size target_{0, 0};
  int rows_ = 0;
  std::optional<RowScaler> scaler_;
  LinearImage whole_;
  Linear first_;
  bool one_colour_ = true;
};

// How the rows of a picture in memory are decoded; throws ImageError for one with no pixels.
RowForm pixel_form(const PixelView& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) {
    throw ImageError("picture is " + std::to_string(pixels.width) + " x " +
                     std::to_string(pixels.height) + ": it has no pixels");
  }
  RowForm form;
  form.layout = pixels.format == PixelFormat::kGrey  ? RowForm::Layout::kGrey
                : pixels.format == PixelFormat::kRgb ? RowForm::Layout::kRgb
                                                     : RowForm::Layout::kRgba;
  form.width = pixels.width;
  return form;
}

}  // namespace

LinearImage place(const LinearImage& picture, Size into, Gravity gravity, Linear background) {
  LinearImage out{
      into.width, into.height,
      std::vector<Linear>(static_cast<std::size_t>(into.width) * into.height, background)};
  const Sides s = sides(gravity);
  const int left = offset(into.width - picture.width, s.across);
  const int top = offset(into.height - picture.height, s.down);
  const int x0 = std::max(0, left);
  const int x1 = std::min(into.width, left + picture.width);
  for (int y = std::max(0, top); y < std::min(into.height, top + picture.height); ++y) {
    std::copy(&picture.pixels[static_cast<std::size_t>(y - top) * picture.width + (x0 - left)],
              &picture.pixels[static_cast<std::size_t>(y - top) * picture.width + (x1 - left)],
              &out.pixels[static_cast<std::size_t>(y) * into.width + x0]);
  }
  return out;
}

PanelPicture read_panel_picture(const std::string& path, const Framing& framing) {
  FramedRows rows(framing);
  read_picture_rows(path, rows);
  return rows.finish();
}

PanelPicture panel_picture(const PixelView& pixels, const Framing& framing) {
  const RowDecoder decoder(pixel_form(pixels));
  FramedRows rows(framing);
  rows.begin({pixels.width, pixels.height, {}});
  for (int y = 0; y < pixels.height; ++y) {
    decoder.decode(pixels.data + static_cast<std::size_t>(y) * pixels.stride, rows.next_row());
    rows.take_row();
  }
  return rows.finish();
}

LinearImage linear_picture(const PixelView& pixels) {
  const RowDecoder decoder(pixel_form(pixels));
  LinearImage image{pixels.width, pixels.height,
                    std::vector<Linear>(static_cast<std::size_t>(pixels.width) * pixels.height)};
  for (int y = 0; y < pixels.height; ++y) {
    decoder.decode(pixels.data + static_cast<std::size_t>(y) * pixels.stride,
                   &image.pixels[static_cast<std::size_t>(y) * pixels.width]);
  }
  return image;
}

PanelPicture panel_picture(const LinearImage& picture, const Framing& framing) {
  FramedRows rows(framing);
  rows.begin({picture.width, picture.height, {}});
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(&picture.pixels[static_cast<std::size_t>(y) * picture.width], picture.width,
                rows.next_row());
    rows.take_row();
  }
  return rows.finish();
}

InkImage panel_inks(const PanelPicture& picture, Dither dither) {
  const LinearImage& image = picture.image;
  if (image.width == kLandscapeWidth && image.height == kLandscapeHeight) {
    return map_inks(image, dither);  // as it lies, not copied first
  }
  return map_inks(to_landscape(image), dither);
}

}  // namespace epdimg
