#include "sim/outputs/frames.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "files/output_file.h"
#include "png/png_writer.h"

namespace epdsim {
namespace {

namespace fs = std::filesystem;

bool is_frame_file(const std::string& name) {
  static const std::regex pattern("[0-9]{3,}-(full|fast|base|partial)(-ghosts)?\\.png");
  return std::regex_match(name, pattern);
}

// The ghosts' overlay colour, which none of the panel's inks has.
constexpr Rgb kGhostColour = {0x00, 0xD0, 0x00};

// The frame as an RGB PNG file's bytes, in landscape.
// A palette image of the three inks: a pixel is its Colour, which indexes the palette, and
// libpng packs four of them into a byte.
std::vector<std::uint8_t> frame_png(const Picture& picture) {
  static_assert(sizeof(Colour) == 1, "a picture's pixels are its palette indices");
  static const std::array<std::uint8_t, 9> kPalette = [] {
    std::array<std::uint8_t, 9> palette{};
    for (Colour c : {Colour::kWhite, Colour::kBlack, Colour::kRed}) {
      const Rgb ink = rgb(c);
      const std::size_t at = 3 * static_cast<std::size_t>(c);
      palette[at] = ink.r;
      palette[at + 1] = ink.g;
      palette[at + 2] = ink.b;
    }
    return palette;
  }();
  return epdpng::encode(
      epdpng::IndexedPixels{kViewWidth, kViewHeight, picture.pixels(), kPalette.data(), 3},
      epdpng::Effort::kFast);
}

// The ghosts as an RGBA PNG file's bytes, the size of the frame, clear but for them.
std::vector<std::uint8_t> ghosts_png(const PixelMask& ghosts) {
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4, 0);
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      if (ghosts.at_memory(kViewHeight - 1 - y, x)) {
        std::uint8_t* p = &samples[(static_cast<std::size_t>(y) * kViewWidth + x) * 4];
        p[0] = kGhostColour.r;
        p[1] = kGhostColour.g;
        p[2] = kGhostColour.b;
        p[3] = 0xFF;
      }
    }
  }
  return epdpng::encode({kViewWidth, kViewHeight, epdpng::Channels::kRgba, samples.data()});
}

}  // namespace

std::unique_ptr<FrameFolder> FrameFolder::open(const std::string& dir, FailedOutputs& failed) {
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
  auto folder = std::make_unique<FrameFolder>(dir, failed);
  folder->write_index();
  return folder;
}

void FrameFolder::line(std::uint64_t time_ns, const std::string& text) {
  lines_->push_back(stamped(time_ns, text));
}

void FrameFolder::refreshed(const Refresh& refresh, const Frame* frame) {
  LogLines::refreshed(refresh, frame);
  if (frame) {
    add(*frame);
  }
}

// A report of ghosts follows the refresh that left them: it goes with that frame.
void FrameFolder::reported(const Report& report) {
  if (report.kind != ReportKind::kGhosts || entries_.empty()) {
    LogLines::reported(report);
    return;
  }
  lines_ = &entries_.back().log_lines;
  LogLines::reported(report);
  lines_ = &pending_lines_;
  keep_page_current();
}

bool FrameFolder::write(const std::string& file, const Encode& encode) {
  const std::string path = dir_ + "/" + file;
  std::string error;
  try {
    const std::vector<std::uint8_t> bytes = encode();
    error = epdfile::write_whole_file(path, bytes.data(), bytes.size());
  } catch (const epdpng::PngError& e) {
    error = e.what();
  }
  if (!error.empty()) {
    failed_.failed(path, error);
  }
  return error.empty();
}

void FrameFolder::add(const Frame& frame) {
  ++frames_shown_;
  PageEntry entry;
  entry.file = frame_file_name(frame);
  if (!write(entry.file, [&] { return frame_png(frame.picture); })) {
    pending_lines_.clear();
    return;  // the page lists only the frames that are there
  }
  if (!frame.ghosts.around.empty()) {
    const std::string ghosts_file = entry.file.substr(0, entry.file.size() - 4) + "-ghosts.png";
    if (write(ghosts_file, [&] { return ghosts_png(frame.ghosts.pixels); })) {
      entry.ghosts_file = ghosts_file;
      entry.ghost_pixels = frame.ghosts.around.count();
    }
  }
  char caption[128];
  std::snprintf(caption, sizeof caption, "#%d &middot; %s &middot; %.6f s &middot; control %02X",
                frame.number, refresh_name(frame.kind), static_cast<double>(frame.time_ns) / 1e9,
                frame.control);
  entry.caption = caption;
  if (!frame.changed.empty()) {
    entry.changed = frame.changed.box();
  }
  entry.log_lines = std::move(pending_lines_);
  pending_lines_.clear();
  entries_.push_back(std::move(entry));
  keep_page_current();
}

// The page is rewritten whole, so that it is a page at every moment: for the first frame,
// then at most once a second of real time, so that a long run stays linear, and at the end.
void FrameFolder::keep_page_current() {
  const auto now = std::chrono::steady_clock::now();
  if (!page_written_ || entries_.size() == 1 || now - page_time_ >= kPageInterval) {
    write_index();
  }
}

// The page is rewritten every second of a long run: it is swapped in, not renamed over.
std::string FrameFolder::write_page(const std::string& page) const {
  return epdfile::write_whole_file(index_path(), page.data(), page.size(), epdfile::Dash::kIsAFile,
                                   epdfile::Replace::kSwap);
}

void FrameFolder::write_index() {
  page_time_ = std::chrono::steady_clock::now();
  std::string error = write_page(page_html(entries_));
  if (!error.empty()) {
    // Short of room, a page of the frames alone is better than none.
    if (write_page(page_html(entries_, false)).empty()) {
      failed_.incomplete(index_path() + " (without the log lines)");
      page_written_ = true;
      return;
    }
  }
  if (error.empty()) {
    page_written_ = true;
  } else {
    failed_.failed(index_path(), error);
    failed_.incomplete(index_path());
  }
}

void FrameFolder::finished(const RunCounts&, std::uint64_t) {
  write_index();
  const int written = static_cast<int>(entries_.size());
  if (written < frames_shown_) {
    failed_.incomplete(dir_ + ": " + std::to_string(written) + " of " +
                       std::to_string(frames_shown_) + " frames written");
  }
}

}  // namespace epdsim
