// A displayed frame drawn in a terminal in colour with half-block characters: each character
// shows two cells, one above the other, and a cell a square of whole landscape pixels, as
// few as let the frame fit the terminal's width.
#pragma once

#include <optional>
#include <string>

#include "sim/observer.h"

namespace epdsim {

// Pixels per cell, each way: two at the finest (one would make a preview 250 characters
// wide and 61 lines tall), five at the coarsest, beyond which the page is no longer legible.
inline constexpr int kFinestPreviewScale = 2;
inline constexpr int kCoarsestPreviewScale = 5;

// The finest scale whose preview fits `columns` characters, or nothing when even the
// coarsest does not.
std::optional<int> preview_scale(int columns);

// How many characters wide a preview at `scale` is.
int preview_columns(int scale);

// The width of the terminal on `fd`, else COLUMNS, else 80.
int terminal_columns(int fd);

std::string preview_text(const Frame& frame, int scale);

// Draws every displayed frame on standard error, fitted to the terminal's width as it is at
// that frame; a terminal too narrow is said once, and its frames are not drawn.
class TerminalPreview final : public PanelObserver {
 public:
  void refreshed(const Refresh&, const Frame* frame) override;

 private:
  bool said_too_narrow_ = false;
};

}  // namespace epdsim
