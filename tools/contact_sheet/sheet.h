// A contact sheet: the frames of a run side by side, each with a caption, on one picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/fonts.h"
#include "sim/frame.h"

namespace epdsheet {

// Eight-bit RGB pixels, row after row.
struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The frames in rows of `columns`, in order, each framed by a thin line and captioned below
// with its number, kind of refresh and virtual time, in `font`.
Sheet contact_sheet(const std::vector<epdsim::Frame>& frames, int columns, const FontRecord& font);

// "3  full  4.1 s": what a frame's caption says.
std::string caption(const epdsim::Frame& frame);

}  // namespace epdsheet
