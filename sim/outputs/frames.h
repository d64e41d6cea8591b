// The frames folder: one PNG for every displayed frame (and an overlay of the ghosts a
// partial refresh left), and the pages that show them in order with the command-log lines
// of each refresh beside its frame: index.html, then index-2.html and on for a long run,
// each of kFramesPerPage frames, so that a run of any length holds one page in memory.
//
// A run removes only the files an earlier run listed as its own (frames_manifest.h), and
// refuses a folder holding files named as its own that no run wrote. One run at a time holds
// the folder (its lock); a second leaves it alone. The frames go
// into the folder as they come, or, for a run that may yet be given up (a replay whose
// trace may turn out bad), into a hidden work folder inside it, which replaces the old
// frames only when the run finishes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/folder_lock.h"
#include "sim/outputs/failed_outputs.h"
#include "sim/outputs/frames_manifest.h"
#include "sim/outputs/frames_page.h"
#include "sim/outputs/log_lines.h"

namespace epdsim {

enum class FramesPlaced { kAsTheyCome, kAtTheEnd };

class FrameFolder final : public LogLines {
 public:
  // Makes the folder, takes it and removes what a killed run of ours left there; nullptr,
  // said and counted as incomplete, when it cannot be made or another run holds it. As
  // they come, the old frames are removed at once; at the end, when the run finishes.
  static std::unique_ptr<FrameFolder> open(const std::string& dir, FramesPlaced placed,
                                           FailedOutputs& failed);
  FrameFolder(std::string dir, std::string work_dir, epdfile::FolderLock lock,
              FailedOutputs& failed);
  // A folder whose run never finished leaves the old frames as they were.
  ~FrameFolder() override;

  static constexpr std::size_t kFramesPerPage = epdsim::kFramesPerPage;
  // How often, at most, the page is rewritten during a run.
  static constexpr std::chrono::seconds kPageInterval{1};
  // Whether a file of this name in the folder is one a run writes or removes: a frame, an
  // overlay, a page, the lock, the list of the run's files.
  static bool owns(std::string_view name);

  std::string index_path() const { return dir_ + "/index.html"; }
  const std::string& dir() const { return dir_; }
  // Whether the page has been written at least once.
  bool page_written() const { return page_written_; }

  void refreshed(const Refresh& refresh, const Frame* frame) override;
  void reported(const Report& report) override;
  void finished(const RunCounts&, std::uint64_t) override;

 private:
  void line(std::uint64_t time_ns, const std::string& text) override;
  void add(const Frame& frame);
  void keep_page_current();
  // Rewrites the current page whole; it lists only the frames whose files were written.
  void write_page(bool last);
  std::string page_file(int page) const;
  // Writes a file of the work folder whole, or says why not.
  using Encode = std::function<std::vector<std::uint8_t>()>;
  bool write(const std::string& file, const Encode& encode);
  void put_in_place();
  // Removes the earlier run's files and starts the list of this run's.
  void replace_earlier_files();
  // Lists a file that went into the folder.
  void record(const std::string& file);

  std::string dir_;
  std::string work_dir_;  // where the files are written: dir_, or the hidden work folder
  epdfile::FolderLock lock_;
  FailedOutputs& failed_;
  bool page_written_ = false;
  bool made_dir_ = false;  // the run made the folder
  bool finished_ = false;  // the run ended: the page no longer follows it
  FramesManifest manifest_;
  std::vector<std::string> earlier_;  // the files an earlier run put in the folder
  int pages_recorded_ = 0;
  std::chrono::steady_clock::time_point page_time_;
  int frames_shown_ = 0;
  int frames_written_ = 0;
  int page_ = 1;
  int page_first_frame_ = 1;                // the place in the run of the page's first frame
  std::vector<PageEntry> entries_;          // the current page's
  std::vector<std::string> pending_lines_;  // since the last frame
  std::vector<std::string>* lines_ = &pending_lines_;
};

}  // namespace epdsim
