/*
 * Shows a picture between a load and a save of the state file. The load comes first, so a state
 * that cannot be kept ends the run before the board is touched; the save comes last, once the
 * update has been reported. The state itself never passes through the variables here, only the
 * file's path and the text of a problem.
 */
#include "tools/show/update.h"

#include <cstdlib>
#include <filesystem>

#include "epd/2in13_epd.h"
#include "epd/shown_file.h"
#include "tools/show/show.h"

namespace epdshow {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStateFolder = "epd-show";
constexpr const char* kStateFile = "panel.state";

// The state's folder, made if it is not there: the default one is epd-show's own.
void make_folder(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ignored;
  // A bare file name such as "panel.state" has no parent path, so there is nothing to make.
  if (!folder.empty()) {
    fs::create_directories(folder, ignored);  // a failure shows when the file is written
  }
}

}  // namespace

std::string default_state_path() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  // A relative or empty value counts as unset: with XDG_STATE_HOME=state the path comes from HOME.
  if (xdg && fs::path(xdg).is_absolute()) {
    return (fs::path(xdg) / kStateFolder / kStateFile).string();
  }
  const char* home = std::getenv("HOME");
  if (home && *home) {
    return (fs::path(home) / ".local" / "state" / kStateFolder / kStateFile).string();
  }
  throw epdimg::ImageError(
      "--update keeps its state under $XDG_STATE_HOME or $HOME, and neither "
      "is set: name a file with --state");
}

int show_update(const epdimg::Planes& planes, const EPD_Policy& policy, const std::string& state,
                std::ostream& out, std::ostream& err) {
  char problem[256] = "";
  make_folder(state);
  const int loaded = EPD_Shown_Load(state.c_str(), problem, sizeof problem);
  if (loaded == EPD_SHOWN_FILE_NOT_KEPT) {
    err << "epd-show: cannot keep the state in " << state << ": " << problem
        << "; nothing was sent to the panel\n";
    return kStateNotKept;
  }
  if (loaded == EPD_SHOWN_FILE_REFUSED) {
    err << "epd-show: the state " << state << " is refused (" << problem
        << "); the panel gets a full refresh\n";
  }

  EPD_GPIO_Init();
  EPD_Update_Report report;
  EPD_Display_Changes(planes.black.data(), planes.red.data(), &policy, &report);
  // Deep sleep follows a full or partial refresh; after any other report it is not requested.
  if (report.refresh == EPD_REFRESH_FULL || report.refresh == EPD_REFRESH_PARTIAL) {
    EPD_DeepSleep();
  }
  char said[512];
  EPD_Describe_Update(&report, said, sizeof said);
  out << said << "\n";
  // Failing here returns the same status as a failed load, but the update has already run.
  if (EPD_Shown_Save(state.c_str(), problem, sizeof problem) != 0) {
    err << "epd-show: the state could not be written to " << state << ": " << problem
        << "; the next --update makes a full refresh\n";
    return kStateNotKept;
  }
  return kShown;
}

}  // namespace epdshow
