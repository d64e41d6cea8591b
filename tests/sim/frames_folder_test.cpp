// Which files of a frames folder a run takes as its own: those an earlier run listed, and
// those of a folder holding nothing but a page and frames, as earlier versions left them. A
// folder holding files named as frames or pages that no run listed is refused and left as
// it is; every other file of the folder is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "panel/facts.h"
#include "sim/outputs/frames_manifest.h"
#include "tests/support/panel_script.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

// A file that is missing or cannot be opened reads as an empty string, so comparing the result
// with a non-empty text also checks that the file is still there.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory iterator gives entries in no set order, so the names are sorted to let a test
// compare them with a fixed list.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A run of two full refreshes into `dir`; what it said on standard error.
std::string two_frames_into(const fs::path& dir) {
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = dir.string();
  testing::internal::CaptureStderr();
  {
    // The inner block ends the stream before the capture is read, so whatever its destructor
    // prints or writes is there by the time the caller looks.
    epdtest::Stream s(settings);
    for (int i = 0; i < 2; ++i) {
      s.send(EPD_CMD_UPDATE_CONTROL, {EPD_UPDATE_FULL});
      s.command(EPD_CMD_MASTER_ACTIVATION);
      // Each refresh is waited out before the next is sent, so the run yields two frames, 001 and
      // 002.
      s.wait_ready();
    }
  }
  return testing::internal::GetCapturedStderr();
}

struct FolderCase {
  const char* name;
  Files before;                    // in the folder before the run
  // Matched from just after the folder's path as a substring, so a case may give only the start of
  // the message.
  const char* refusal;             // what the run says of the folder, or nullptr when it takes it
  // Compared whole with the sorted result of names_in, so it must be in sorted order itself.
  std::vector<std::string> after;  // the folder's names after the run
};

// GoogleTest calls this to print a parameter, which keeps failure messages to the case's name.
void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kList = std::string(epdsim::kFramesManifest);
// The page's text matters, not only its name: a folder without a list is taken when its page opens
// like this, and refused when its index.html reads "the user's".
const std::string kEarlierPage =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>epd-sim: what "
    "the panel showed</title>\n";
// Stands in sorted order, with the list's name ahead of the digits, because the New case uses it
// without sorting. It copies kList, so it must be defined after it.
const std::vector<std::string> kTwoFrames = {kList, "001-full.png", "002-full.png", "index.html"};

// Takes both lists by value, so kTwoFrames stays as it is, and sorts the result the way names_in
// does.
std::vector<std::string> with(std::vector<std::string> names, std::vector<std::string> more) {
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end());
  return names;
}

class FramesFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(FramesFolder, TakesOnlyItsOwnFilesOrRefusesTheFolder) {
  const FolderCase& c = GetParam();
  const epdtest::TempDir scratch;
  const fs::path dir = scratch / "frames";
  fs::create_directory(dir);
  // One case lists ../outside.png, which from the frames folder leads here. If the run followed
  // that entry, the file would be gone and would read as empty further down.
  std::ofstream(scratch / "outside.png") << "beside the folder";
  for (const auto& [name, text] : c.before) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // run starts.
    std::ofstream(dir / name) << text;
  }
  const std::string said = two_frames_into(dir);
  EXPECT_EQ(read_file(scratch / "outside.png"), "beside the folder");
  if (c.refusal) {
    EXPECT_NE(said.find("epd-sim: " + dir.string() + ": " + c.refusal), std::string::npos) << said;
    // A refused folder must keep each file's text, a list included; the comparison of names below
    // then shows that no frame was added.
    for (const auto& [name, text] : c.before) {
      EXPECT_EQ(read_file(dir / name), text) << name << " is not the run's";
    }
  } else {
    // Looks for the folder's prefix alone, so a message of any wording about the folder fails a
    // case that expects none.
    EXPECT_EQ(said.find("epd-sim: " + dir.string() + ":"), std::string::npos) << said;
    EXPECT_NE(read_file(dir / "index.html").find("<img src=\"002-full.png\""), std::string::npos);
    // Drops the list's first line and compares the rest. If there were no line break, npos + 1
    // would wrap to 0 and the whole text would be compared, which still fails.
    EXPECT_EQ(read_file(dir / kList).substr(read_file(dir / kList).find('\n') + 1),
              "index.html\n001-full.png\n002-full.png\n")
        << "the list names what the run wrote, in the order it went in";
  }
  // An exact match catches both leftovers and losses: the earlier run's 005-partial.png must be
  // gone, while notes.txt must remain.
  EXPECT_EQ(names_in(dir), c.after);
  // Not every case has these files, hence the check that they exist; one wrongly removed already
  // fails the comparison of names. Cases that use these names must give them the texts expected
  // here.
  for (const char* mine : {"notes.txt", "photo.png", "panel.log"}) {
    if (fs::exists(dir / mine)) {
      EXPECT_EQ(read_file(dir / mine),
                mine == std::string("panel.log") ? "the log's" : "the user's")
          << mine;
    }
  }
}

// Case names become part of the test names, so they must be unique and made of letters and digits.
// In the refusals, the message names the first unlisted file in sorted order and counts the
// others: 001-full.png and index.html give "001-full.png and 1 more file", with notes.txt not
// counted. Where the list names index.html, only 007-fast.png is held against the folder.
INSTANTIATE_TEST_SUITE_P(
    Folders, FramesFolder,
    testing::Values(
        FolderCase{"New", {}, nullptr, kTwoFrames},
        FolderCase{"BesideTheUsersFiles",
                   {{"notes.txt", "the user's"}, {"photo.png", "the user's"}},
                   nullptr,
                   with(kTwoFrames, {"notes.txt", "photo.png"})},
        FolderCase{"AnEarlierRunsListedFilesGoTheUsersStay",
                   {{kList, "# list\n001-full.png\n005-partial.png\nindex.html\n"},
                    {"001-full.png", "earlier"},
                    {"005-partial.png", "earlier"},
                    {"index.html", "earlier"},
                    {"notes.txt", "the user's"},
                    {"photo.png", "the user's"}},
                   nullptr,
                   with(kTwoFrames, {"notes.txt", "photo.png"})},
        FolderCase{"AListNamingOtherFilesRemovesOnlyFramesAndPages",
                   {{kList, "# list\nnotes.txt\n../outside.png\n/etc/passwd\nindex.html\n"},
                    {"index.html", "earlier"},
                    {"notes.txt", "the user's"}},
                   nullptr,
                   with(kTwoFrames, {"notes.txt"})},
        FolderCase{"AnEarlierVersionsFolderOfItsPageFramesAndLog",
                   {{"index.html", kEarlierPage},
                    {"001-full.png", "earlier"},
                    {"003-partial.png", "earlier"},
                    {"003-partial-ghosts.png", "earlier"},
                    {"panel.log", "the log's"}},
                   nullptr,
                   with(kTwoFrames, {"panel.log"})},
        FolderCase{"TheUsersOwnPage",
                   {{"index.html", "the user's"}},
                   "holds index.html named as frames or pages that no run of ours wrote; they are "
                   "left as they are: give the frames a folder of their own",
                   {"index.html"}},
        FolderCase{"FramesAndAPageBesideTheUsersNotesWithoutAList",
                   {{"index.html", "the user's"},
                    {"001-full.png", "the user's"},
                    {"notes.txt", "the user's"}},
                   "holds 001-full.png and 1 more file named as frames",
                   {"001-full.png", "index.html", "notes.txt"}},
        FolderCase{"AFrameThatTheListDoesNotName",
                   {{kList, "# list\nindex.html\n"},
                    {"index.html", "earlier"},
                    {"007-fast.png", "the user's"}},
                   "holds 007-fast.png named as frames",
                   {kList, "007-fast.png", "index.html"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
