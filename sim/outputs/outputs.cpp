/*
 * Builds the list of observers that the settings ask for, in an order that matters. The frames
 * folder comes first because the command log and the console are handed a pointer to it. The
 * observer that ends the process comes last, so that the others have heard of the fatal report
 * before it acts.
 */
#include "sim/outputs/outputs.h"

#include "sim/outputs/command_log.h"
#include "sim/outputs/console.h"
#include "sim/outputs/frames.h"
#include "sim/outputs/preview.h"
#include "sim/outputs/run_end.h"
#include "sim/outputs/state_file.h"
#include "sim/outputs/vcd.h"

namespace epdsim {

Outputs::Outputs(const BoardSettings& settings, Panel& panel, FailedOutputs& failed)
    : failed_(failed) {
  const FrameFolder* folder = nullptr;
  const bool frames_wanted = !settings.out_dir.empty();
  if (frames_wanted) {
    const FramesPlaced placed =
        settings.frames_at_end ? FramesPlaced::kAtTheEnd : FramesPlaced::kAsTheyCome;
    if (auto opened = FrameFolder::open(settings.out_dir, placed, failed_)) {
      // The list owns the folder; this plain pointer stays valid because moving the unique_ptr
      // does not move the object.
      folder = opened.get();
      observers_.push_back(std::move(opened));
    }
  }
  bool log_kept = false;
  if (!settings.log_path.empty()) {
    // A null folder with frames_wanted true means that the folder could not be opened, not that
    // none was asked for.
    if (auto log = CommandLog::open(settings.log_path, folder, frames_wanted, failed_)) {
      log_kept = true;
      observers_.push_back(std::move(log));
    }
  }
  if (!settings.vcd_path.empty()) {
    if (auto vcd = VcdWriter::open(settings.vcd_path, failed_)) {
      observers_.push_back(std::move(vcd));
    }
  }
  if (settings.preview) {
    observers_.push_back(std::make_unique<TerminalPreview>());
  }
  if (!settings.state_path.empty()) {  // before the console, which names what failed
    observers_.push_back(std::make_unique<StateFile>(settings.state_path, panel, failed_));
  }
  if (settings.console) {
    observers_.push_back(std::make_unique<Console>(folder, frames_wanted, log_kept, failed_));
  }
  observers_.push_back(std::make_unique<RunEnd>([&panel] { panel.finish(); }));
}

Outputs::~Outputs() = default;

}  // namespace epdsim
