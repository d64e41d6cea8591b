// How each of the five fonts is cut from the typewriter face: its cell, which face file,
// the em size in pixels along each axis, and where the baseline and the underscore sit.
#pragma once

#include <array>
#include <string_view>

namespace fontgen {

inline constexpr int kFirstCode = 32;
inline constexpr int kLastCode = 126;
inline constexpr int kGlyphCount = kLastCode - kFirstCode + 1;

struct FontCut {
  std::string_view name;  // record name in the C sources, e.g. "Font12"
  std::string_view file;  // base name of the generated source and of the touch-up file
  int width;
  int height;
  std::string_view face;  // file name of the face inside the face folder
  // The em is scaled separately along x and y: the width fits the typewriter pitch into
  // the cell, the height puts the capitals and small letters on their rows.
  double x_ppem;
  double y_ppem;
  // Extra stem width in pixels, for a size where the face's stems fall between one and
  // two pixels and would come out unevenly.
  double embolden;
  int baseline;  // first row below the capitals
  // The underscore keeps the face's length but lies on exactly these rows, so that it
  // stays clear of the descenders and is as thick as the design wants.
  int underscore_top;
  int underscore_bottom;
};

inline constexpr std::string_view kRegularFace = "Courier Prime.otf";
inline constexpr std::string_view kBoldFace = "Courier Prime Bold.otf";

inline constexpr std::array<FontCut, 5> kFontCuts{{
    {"Font8", "font8", 5, 8, kRegularFace, 8.4, 9.6, 0.0, 6, 7, 7},
    {"Font12", "font12", 7, 12, kRegularFace, 11.67, 13.1, 0.0, 9, 11, 11},
    {"Font16", "font16", 11, 16, kRegularFace, 16.5, 15.6, 0.7, 11, 15, 15},
    {"Font20", "font20", 14, 20, kBoldFace, 22.5, 20.9, 0.0, 14, 18, 19},
    {"Font24", "font24", 17, 24, kRegularFace, 27.5, 24.3, 0.0, 17, 22, 23},
}};

}  // namespace fontgen
