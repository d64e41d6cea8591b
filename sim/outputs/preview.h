// A displayed frame drawn in a terminal in colour: half-block characters, two landscape
// pixels per character in each direction.
#pragma once

#include <string>

#include "sim/observer.h"

namespace epdsim {

inline constexpr int kPreviewScale = 2;  // landscape pixels per character cell, each way
inline constexpr int kPreviewColumns = (kViewWidth + kPreviewScale - 1) / kPreviewScale;

std::string preview_text(const Frame& frame);

// Draws every displayed frame on standard error.
class TerminalPreview final : public PanelObserver {
 public:
  void refreshed(const Refresh&, const Frame* frame) override;
};

}  // namespace epdsim
