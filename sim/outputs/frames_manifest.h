// Which files of a frames folder are a run's own. A run lists every file it puts in the
// folder in a hidden file there, a name a line as each goes in, so that the next run removes
// exactly those, even after a run that was killed, and never a file that someone else put
// there. A folder holding files named as frames or pages that no run listed (a picture of
// the user's called 001-full.png, an index.html of their own) is refused, and left as it is.
#pragma once

#include <string>
#include <vector>

namespace epdsim {

inline constexpr const char* kFramesManifest = ".epd-sim-frames";

// Whether a file of this name is one a run writes in its folder: a frame, a ghosts overlay,
// a page.
bool frames_file_name(const std::string& name);

// What an earlier run left in a folder: the files to remove before this run's go in, or,
// when `refusal` is not empty, why the folder is not taken.
struct FolderClaim {
  std::vector<std::string> earlier;
  std::string refusal;
};
FolderClaim claim_folder(const std::string& dir);

// The list of the files this run put in the folder.
class FramesManifest {
 public:
  FramesManifest() = default;
  ~FramesManifest();
  FramesManifest(FramesManifest&& other) noexcept;
  FramesManifest& operator=(FramesManifest&& other) noexcept;
  FramesManifest(const FramesManifest&) = delete;
  FramesManifest& operator=(const FramesManifest&) = delete;

  // Starts the folder's list anew; "" or the error.
  std::string start(const std::string& dir);
  // Adds a file that went into the folder; "" or the error.
  std::string add(const std::string& name);

 private:
  std::string add_line(const std::string& line);

  int fd_ = -1;
};

}  // namespace epdsim
