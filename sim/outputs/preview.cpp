/*
 * Shrinks a frame to square cells and prints them as coloured text, two rows of cells to a line.
 * For each frame, refreshed() measures the terminal anew, preview_scale() picks the smallest cell
 * that fits, and preview_text() builds the whole drawing as one string before it is written.
 */
#include "sim/outputs/preview.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace epdsim {
namespace {

constexpr int kDefaultColumns = 80;

// Rounds up, so that a partly filled last cell is still drawn: 250 pixels at 4 to a cell give 253
// / 4 = 63 cells.
int cells(int pixels, int scale) {
  return (pixels + scale - 1) / scale;
}

// A cell shows its darkest pixel, so that one-pixel lines survive the reduction.
Colour cell(const Picture& picture, int cx, int cy, int scale) {
  bool red = false;
  for (int y = cy * scale; y < (cy + 1) * scale && y < kViewHeight; ++y) {
    for (int x = cx * scale; x < (cx + 1) * scale && x < kViewWidth; ++x) {
      const Colour c = picture.at(x, y);
      if (c == Colour::kBlack) {
        // Nothing is darker than black, so the search can stop here; red must wait until the whole
        // cell has been searched.
        return c;
      }
      red = red || c == Colour::kRed;
    }
  }
  return red ? Colour::kRed : Colour::kWhite;
}

int foreground_code(Colour c) {
  // Terminal colour codes: 30 is black, 31 red and 97 bright white; adding 10 gives the same
  // colour as a background.
  return c == Colour::kBlack ? 30 : c == Colour::kRed ? 31 : 97;
}

std::optional<int> columns_setting() {
  const char* value = std::getenv("COLUMNS");
  if (!value) {
    return std::nullopt;
  }
  const std::string_view text(value);
  int columns = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
  // The whole value must be a positive number that fits an int, so "80x", "0" and an empty value
  // count as not set.
  if (error != std::errc() || end != text.data() + text.size() || columns <= 0) {
    return std::nullopt;
  }
  return columns;
}

}  // namespace

int preview_columns(int scale) {
  return cells(kViewWidth, scale);
}

std::optional<int> preview_scale(int columns) {
  // For 80 columns, scales 2 and 3 would need 125 and 84 characters, so 4 is chosen, which needs
  // 63.
  for (int scale = kFinestPreviewScale; scale <= kCoarsestPreviewScale; ++scale) {
    if (preview_columns(scale) <= columns) {
      return scale;
    }
  }
  return std::nullopt;
}

int terminal_columns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return columns_setting().value_or(kDefaultColumns);
}

std::string preview_text(const Frame& frame, int scale) {
  char head[128];
  std::snprintf(head, sizeof head, "epd-sim frame %d: %s refresh (control %02X) at %.6f s\n",
                frame.number, refresh_name(frame.kind), frame.control,
                static_cast<double>(frame.time_ns) / 1e9);
  std::string out = head;
  const int rows = cells(kViewHeight, scale);
  const int columns = preview_columns(scale);
  for (int cy = 0; cy < rows; cy += 2) {
    // No colour code is -1, so each line starts by setting its colours, which the reset at the end
    // of the line before has cleared.
    int fg = -1;
    int bg = -1;
    for (int cx = 0; cx < columns; ++cx) {
      const int top = foreground_code(cell(frame.picture, cx, cy, scale));
      // With an odd number of rows the last line has no lower cell; 49 is the terminal's default
      // background.
      const int bottom =
          cy + 1 < rows ? foreground_code(cell(frame.picture, cx, cy + 1, scale)) + 10 : 49;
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
  if (!frame) {
    return;
  }
  const int columns = terminal_columns(STDERR_FILENO);
  const std::optional<int> scale = preview_scale(columns);
  if (!scale) {
    if (!said_too_narrow_) {
      std::fprintf(stderr,
                   "epd-sim: terminal preview off: the terminal is %d columns wide, the preview "
                   "needs %d\n",
                   columns, preview_columns(kCoarsestPreviewScale));
      said_too_narrow_ = true;
    }
    return;
  }
  const std::string text = preview_text(*frame, *scale);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace epdsim
