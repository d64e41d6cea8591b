#include "sim/outputs/frames_manifest.h"

#include "sim/outputs/frames_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>

namespace epdsim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHead = "# epd-sim frames: the files a run put in this folder, one a line\n";

std::vector<std::string> listed_in(const fs::path& manifest) {
  std::vector<std::string> names;
  std::ifstream in(manifest);
  for (std::string line; std::getline(in, line);) {
    if (frames_file_name(line)) {  // a plain name of ours, never a path
      names.push_back(line);
    }
  }
  return names;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string refusal(const std::vector<std::string>& foreign) {
  std::string text = "holds " + foreign.front();
  if (foreign.size() > 1) {
    text += " and " + std::to_string(foreign.size() - 1) + " more file" +
            (foreign.size() == 2 ? "" : "s");
  }
  return text +
         " named as frames or pages that no run of ours wrote; they are left as they are: "
         "give the frames a folder of their own";
}

}  // namespace

bool frames_file_name(const std::string& name) {
  static const std::regex pattern(
      "[0-9]{3,}-(full|fast|base|partial)(-ghosts)?\\.png|index(-[0-9]+)?\\.html");
  return std::regex_match(name, pattern);
}

// Whether the folder's index.html is a frames page: a version before the list left one.
bool holds_a_frames_page(const fs::path& dir) {
  std::ifstream in(dir / "index.html");
  std::string head(1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head.find(std::string("<title>") + kPageTitle + "</title>") != std::string::npos;
}

// Without a list, the frames and pages of a folder whose page is a frames page are an earlier
// run's, as versions before the list left them; in any other folder they are someone else's.
FolderClaim claim_folder(const std::string& dir) {
  std::vector<std::string> named_ours;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (frames_file_name(name) && !entry.is_directory(error)) {
      named_ours.push_back(name);
    }
  }
  std::sort(named_ours.begin(), named_ours.end());
  const fs::path manifest = fs::path(dir) / kFramesManifest;
  if (!fs::exists(manifest, error) && holds_a_frames_page(dir)) {
    return {named_ours, ""};
  }
  const std::vector<std::string> earlier = listed_in(manifest);
  FolderClaim claim;
  std::vector<std::string> foreign;
  for (const std::string& name : named_ours) {
    (listed(earlier, name) ? claim.earlier : foreign).push_back(name);
  }
  if (!foreign.empty()) {
    return {{}, refusal(foreign)};
  }
  return claim;
}

FramesManifest::~FramesManifest() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

FramesManifest::FramesManifest(FramesManifest&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FramesManifest& FramesManifest::operator=(FramesManifest&& other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}

std::string FramesManifest::start(const std::string& dir) {
  const std::string path = dir + "/" + kFramesManifest;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    return std::strerror(errno);
  }
  *this = FramesManifest();
  fd_ = fd;
  return add_line(kHead);
}

std::string FramesManifest::add(const std::string& name) {
  return add_line(name + "\n");
}

// One write a line, appended: a run killed between two leaves a list of whole names.
std::string FramesManifest::add_line(const std::string& line) {
  if (fd_ < 0) {
    return "the list of the folder's files is not open";
  }
  errno = 0;
  if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    return errno ? std::strerror(errno) : "a short write";
  }
  return "";
}

}  // namespace epdsim
