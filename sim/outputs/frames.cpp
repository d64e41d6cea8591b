#include "sim/outputs/frames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "png/png_writer.h"

namespace epdsim {
namespace {

namespace fs = std::filesystem;

// Enlargement of the frames on the page.
constexpr int kPageScale = 3;

bool is_frame_file(const std::string& name) {
  static const std::regex pattern("[0-9]{3,}-(full|fast|base|partial)\\.png");
  return std::regex_match(name, pattern);
}

const char* kPageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>epd-sim: what the panel showed</title>
<style>
body { font-family: sans-serif; background: #d8d8d8; margin: 2em; }
figure { display: inline-block; margin: 0 2em 2em 0; }
img { border: 1px solid #777; background: #fff;
      image-rendering: crisp-edges; image-rendering: pixelated; }
figcaption { font-family: monospace; margin-top: 0.4em; }
</style>
</head>
<body>
<h1>What the panel showed</h1>
)";

// The frame as an RGB PNG file, 250 x 122; false, with the reason on standard error, when
// it cannot be written.
bool write_png(const std::string& path, const Picture& picture) {
  std::vector<std::uint8_t> samples;
  samples.reserve(static_cast<std::size_t>(kViewWidth) * kViewHeight * 3);
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      const Rgb c = rgb(picture.at(x, y));
      samples.insert(samples.end(), {c.r, c.g, c.b});
    }
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = epdpng::encode({kViewWidth, kViewHeight, epdpng::Channels::kRgb, samples.data()});
  } catch (const epdpng::PngError& e) {
    std::fprintf(stderr, "epd-sim: cannot write %s: %s\n", path.c_str(), e.what());
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = file && std::fclose(file) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "epd-sim: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  }
  return written;
}

}  // namespace

std::unique_ptr<FrameFolder> FrameFolder::open(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "epd-sim: cannot make the frames folder %s: %s\n", dir.c_str(),
                 error.message().c_str());
    return nullptr;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (entry.is_regular_file() && is_frame_file(entry.path().filename().string())) {
      fs::remove(entry.path(), error);
    }
  }
  auto folder = std::make_unique<FrameFolder>(dir);
  folder->write_index();
  return folder;
}

void FrameFolder::refreshed(const Refresh&, const Frame* frame) {
  if (frame) {
    add(*frame);
  }
}

void FrameFolder::add(const Frame& frame) {
  const std::string file = frame_file_name(frame);
  write_png(dir_ + "/" + file, frame.picture);
  char caption[128];
  std::snprintf(caption, sizeof caption, "#%d &middot; %s &middot; %.6f s &middot; control %02X",
                frame.number, refresh_name(frame.kind), static_cast<double>(frame.time_ns) / 1e9,
                frame.control);
  entries_.push_back({file, caption});
  write_index();
}

void FrameFolder::write_index() const {
  const std::string path = index_path();
  std::FILE* page = std::fopen(path.c_str(), "w");
  if (!page) {
    std::fprintf(stderr, "epd-sim: cannot write %s\n", path.c_str());
    return;
  }
  std::fputs(kPageHead, page);
  std::fprintf(page,
               "<p>%zu frame%s in the order the panel showed them: the panel after each "
               "displaying refresh, seen in landscape (%d &times; %d pixels), enlarged %d "
               "times. Captions give the frame number, the kind of refresh, the virtual time "
               "and the update control byte.</p>\n",
               entries_.size(), entries_.size() == 1 ? "" : "s", kViewWidth, kViewHeight,
               kPageScale);
  for (const Entry& e : entries_) {
    std::fprintf(page,
                 "<figure><img src=\"%s\" width=\"%d\" height=\"%d\" alt=\"%s\">"
                 "<figcaption>%s</figcaption></figure>\n",
                 e.file.c_str(), kViewWidth * kPageScale, kViewHeight * kPageScale, e.file.c_str(),
                 e.caption.c_str());
  }
  std::fputs("</body>\n</html>\n", page);
  std::fclose(page);
}

}  // namespace epdsim
