// The readers of each picture format, behind read_picture_rows(): each reads an Input from
// its start and gives its rows to a sink.
#pragma once

#include <cstdint>

#include "tools/image/input.h"
#include "tools/image/rows.h"

namespace epdimg {

void read_png_rows(Input& input, RowSink& sink);
void read_jpeg_rows(Input& input, RowSink& sink);
void read_pnm_rows(Input& input, RowSink& sink);

// Throws ImageError for a picture of no pixels, of more than kMaxPixels, or longer than
// kMaxSide along a side.
void check_pixel_count(std::uint64_t width, std::uint64_t height);

}  // namespace epdimg
