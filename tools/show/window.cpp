// Where a window lands: the landscape view's x is the panel's rows, its y the panel's pixel
// columns. The controller takes pixel columns in whole bytes, and full pictures lie
// EPD_ROW_PADDING pixels into a row (the driver's aligned transfers), so a window's top and
// bottom lie where those bytes start and end.
#include <algorithm>

#include "tools/show/show.h"

namespace epdshow {
namespace {

using epdimg::ImageError;
using epdimg::InkImage;

constexpr int kByteBits = 8;

std::string size_of(const InkImage& inks) {
  return std::to_string(inks.width) + " x " + std::to_string(inks.height);
}

std::string where(WindowPlace place) {
  return "--window " + std::to_string(place.x) + "," + std::to_string(place.y) + ": ";
}

void check_fits(const InkImage& inks, WindowPlace place) {
  if (place.x + inks.width > epdimg::kLandscapeWidth ||
      place.y + inks.height > epdimg::kLandscapeHeight) {
    throw ImageError(where(place) + "a " + size_of(inks) + " picture there reaches past the " +
                     epdimg::panel_text("panel's {landscape}"));
  }
  const std::vector<int> edges = window_edges();
  const auto on_edge = [&](int y) {
    return std::find(edges.begin(), edges.end(), y) != edges.end();
  };
  if (!on_edge(place.y) || !on_edge(place.y + inks.height) || inks.height == 0) {
    throw ImageError(where(place) + "a window's top and bottom (here y " + std::to_string(place.y) +
                     " and " + std::to_string(place.y + inks.height) +
                     ") must lie on the panel's byte boundaries: " + window_edge_list());
  }
}

// The window's pixel columns on the panel, from the byte boundary at or above its top: a
// window at the top starts in the padding, which it fills with white.
InkImage from_byte_boundary(const InkImage& inks, int padding) {
  InkImage out(inks.width, inks.height + padding);
  for (int x = 0; x < inks.width; ++x) {
    for (int y = 0; y < inks.height; ++y) {
      out.at(x, y + padding) = inks.at(x, y);
    }
  }
  return out;
}

}  // namespace

std::vector<int> window_edges() {
  std::vector<int> edges = {0};
  for (int column = kByteBits; column <= EPD_ROW_BYTES * kByteBits; column += kByteBits) {
    edges.push_back(column - EPD_ROW_PADDING);
  }
  return edges;
}

std::string window_edge_list() {
  std::string list;
  for (int edge : window_edges()) {
    if (!list.empty()) {
      list.append(", ");
    }
    list.append(std::to_string(edge));
  }
  return list;
}

PanelWindow panel_window(const InkImage& inks, WindowPlace place) {
  check_fits(inks, place);
  const int padding = place.y == 0 ? EPD_ROW_PADDING : 0;
  const InkImage strip = from_byte_boundary(inks, padding);
  PanelWindow window;
  window.x_start = static_cast<std::uint32_t>(place.y - padding + EPD_ROW_PADDING);
  window.y_start = static_cast<std::uint32_t>(place.x);
  window.rows = static_cast<std::uint32_t>(strip.width);
  window.columns = static_cast<std::uint32_t>(strip.height);
  // A window picture is a glyph of the window's size: row i is landscape x + i.
  window.bytes = epdimg::to_glyphs(strip, {strip.width, strip.height});
  return window;
}

}  // namespace epdshow
