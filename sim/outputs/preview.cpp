#include "sim/outputs/preview.h"

#include <cstdio>

namespace epdsim {
namespace {

constexpr int kScale = kPreviewScale;
constexpr int kPreviewRows = (kViewHeight + kScale - 1) / kScale;

// A cell shows its darkest pixel, so that one-pixel lines survive the reduction.
Colour cell(const Picture& picture, int cx, int cy) {
  bool red = false;
  for (int y = cy * kScale; y < (cy + 1) * kScale && y < kViewHeight; ++y) {
    for (int x = cx * kScale; x < (cx + 1) * kScale && x < kViewWidth; ++x) {
      const Colour c = picture.at(x, y);
      if (c == Colour::kBlack) {
        return c;
      }
      red = red || c == Colour::kRed;
    }
  }
  return red ? Colour::kRed : Colour::kWhite;
}

int foreground_code(Colour c) {
  return c == Colour::kBlack ? 30 : c == Colour::kRed ? 31 : 97;
}

}  // namespace

std::string preview_text(const Frame& frame) {
  char head[128];
  std::snprintf(head, sizeof head, "epd-sim frame %d: %s refresh (control %02X) at %.6f s\n",
                frame.number, refresh_name(frame.kind), frame.control,
                static_cast<double>(frame.time_ns) / 1e9);
  std::string out = head;
  for (int cy = 0; cy < kPreviewRows; cy += 2) {
    int fg = -1;
    int bg = -1;
    for (int cx = 0; cx < kPreviewColumns; ++cx) {
      const int top = foreground_code(cell(frame.picture, cx, cy));
      const int bottom =
          cy + 1 < kPreviewRows ? foreground_code(cell(frame.picture, cx, cy + 1)) + 10 : 49;
      if (top != fg || bottom != bg) {
        char code[24];
        std::snprintf(code, sizeof code, "\x1b[%d;%dm", top, bottom);
        out += code;
        fg = top;
        bg = bottom;
      }
      out += "\u2580";  // upper half block: top cell in the foreground colour
    }
    out += "\x1b[0m\n";
  }
  return out;
}

void TerminalPreview::refreshed(const Refresh&, const Frame* frame) {
  if (frame) {
    const std::string text = preview_text(*frame);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

}  // namespace epdsim
