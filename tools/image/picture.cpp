// A whole picture as the panel will show it, and the warning for a conversion that lost it.
#include <algorithm>
#include <optional>

#include "tools/image/image.h"
#include "tools/image/png_rows.h"
#include "tools/image/scaling.h"

namespace epdimg {
namespace {

// Both ways of holding the panel count as its size, so an upright picture of the exact size is not
// scaled either.
bool panel_size(Size size) {
  return (size.width == kLandscapeWidth && size.height == kLandscapeHeight) ||
         (size.width == kLandscapeHeight && size.height == kLandscapeWidth);
}

bool panel_size(const LinearImage& picture) {
  return panel_size(Size{picture.width, picture.height});
}

bool same(const Linear& a, const Linear& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool one_colour(const LinearImage& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                     [&](const Linear& c) { return same(c, picture.pixels.front()); });
}

const char* ink_name(Ink ink) {
  switch (ink) {
    case Ink::kBlack:
      return "black";
    case Ink::kRed:
      return "red";
    case Ink::kWhite:
      break;
  }
  return "white";
}

// Takes the rows of a picture, scaling them when it is to be fitted, and sees whether every
// pixel has the colour of the first.
class PanelRows : public RowSink {
 public:
  explicit PanelRows(bool fit) : fit_(fit) {}

  void begin(int width, int height) override {
    from_ = {width, height};
    // From here on `scaler_` alone tells the two ways apart: rows go either through the scaler or
    // straight into `whole_`. A picture already of the panel's size is kept whole even when
    // fitting was asked for, so its pixels stay untouched.
    if (fit_ && !panel_size(from_)) {
      scaler_.emplace(from_, scaled_size(from_, fit_target(from_)));
    } else {
      whole_ = {width, height, std::vector<Linear>(static_cast<std::size_t>(width) * height)};
    }
  }
  // Gives the same row until take_row() moves on, which take_row() itself relies on to find the
  // row just filled. It may be called only while rows are left: after the last one the index would
  // lie past the end of `whole_`.
  Linear* next_row() override {
    if (scaler_) {
      return scaler_->next_row();
    }
    return &whole_.pixels[static_cast<std::size_t>(rows_) * from_.width];
  }
  void take_row() override {
    const Linear* row = next_row();
    if (rows_ == 0) {
      first_ = row[0];
    }
    // The colours are compared as read, before scaling blends them or letterbox() adds a border.
    // This has to come before the scaler takes the row, since the buffer is the scaler's own.
    // After the first differing pixel later rows are no longer compared.
    one_colour_ = one_colour_ && std::all_of(row, row + from_.width,
                                             [&](const Linear& c) { return same(c, first_); });
    if (scaler_) {
      scaler_->take_row();
    }
    ++rows_;
  }

  // To be called once, after the last row: it moves the picture out of the sink.
  PanelPicture finish() {
    if (!scaler_) {
      return {std::move(whole_), one_colour_};
    }
    const Size target = fit_target(from_);
    return {letterbox(scaler_->finish(), target.width, target.height), one_colour_};
  }

 private:
  bool fit_;
  Size from_{0, 0};
  int rows_ = 0;
  std::optional<RowScaler> scaler_;
  LinearImage whole_;
  Linear first_;
  bool one_colour_ = true;
};

}  // namespace

PanelPicture read_panel_picture(const std::filesystem::path& path, bool fit) {
  PanelRows rows(fit);
  // When fitting, an empty check lets pictures of other sizes through to be scaled; otherwise
  // check_panel_size decides.
  read_png_rows(path, rows, fit ? SizeCheck() : SizeCheck(check_panel_size));
  return rows.finish();
}

// The same choice as in PanelRows, for a picture already in memory. Inks are mapped last, after
// scaling and turning, so that dithering works on the final pixels. The parameter `fit` hides the
// function of that name, hence the qualified call.
InkImage panel_inks(const LinearImage& picture, bool fit, Dither dither) {
  if (fit && !panel_size(picture)) {
    const Size target = fit_target(picture);
    return map_inks(to_landscape(epdimg::fit(picture, target.width, target.height)), dither);
  }
  return map_inks(to_landscape(picture), dither);
}

std::string single_ink_warning(const LinearImage& picture, const InkImage& inks, Dither dither) {
  if (picture.pixels.empty()) {
    return "";
  }
  return single_ink_warning(one_colour(picture), inks, dither);
}

// Warns only when a picture of several colours ended in a single ink. A light grey gradient mapped
// wholly to white gives the warning; a plain white picture does not, as nothing was lost. The
// advice to dither is added only when no dithering was used.
std::string single_ink_warning(bool one_colour, const InkImage& inks, Dither dither) {
  if (inks.pixels.empty() || one_colour) {
    return "";
  }
  const Ink first = inks.pixels.front();
  if (std::any_of(inks.pixels.begin(), inks.pixels.end(), [&](Ink ink) { return ink != first; })) {
    return "";
  }
  std::string warning = std::string("every pixel came out ") + ink_name(first) +
                        ", although the picture has more than one colour";
  if (dither == Dither::kNone) {
    warning += "; --dither floyd keeps its tones";
  }
  return warning;
}

}  // namespace epdimg
