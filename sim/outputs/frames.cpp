#include "sim/outputs/frames.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/output_file.h"
#include "files/temporaries.h"
#include "png/png_writer.h"
#include "sim/outputs/frames_manifest.h"

namespace epdsim {
namespace {

namespace fs = std::filesystem;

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

bool FrameFolder::owns(std::string_view name) {
  return frames_file_name(std::string(name)) || name == epdfile::FolderLock::kFileName ||
         name == kFramesManifest;
}

std::unique_ptr<FrameFolder> FrameFolder::open(const std::string& dir, FramesPlaced placed,
                                               FailedOutputs& failed) {
  std::error_code error;
  const bool made = fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir, error)) {
    failed.failed(dir, "cannot make the frames folder: " +
                           (error ? error.message() : std::string("a file is there")));
    failed.incomplete(dir);
    return nullptr;
  }
  epdfile::FolderLock lock(dir);
  if (!lock.held()) {
    failed.failed(dir, lock.why_not());
    failed.incomplete(dir + " (" + lock.why_not().substr(0, lock.why_not().find(',')) + ")");
    return nullptr;
  }
  epdfile::remove_left_temporaries(dir, "", "epd-sim");
  FolderClaim claim = claim_folder(dir);
  if (!claim.refusal.empty()) {
    failed.failed(dir, claim.refusal);
    failed.incomplete(dir + " (refused: it holds files that are not the frames')");
    return nullptr;
  }
  std::string work_dir = dir;
  if (placed == FramesPlaced::kAtTheEnd) {
    std::string pattern = epdfile::temporary_pattern(dir + "/frames");
    if (!::mkdtemp(pattern.data())) {
      failed.failed(dir, std::string("cannot write there: ") + std::strerror(errno));
      failed.incomplete(dir);
      return nullptr;
    }
    work_dir = pattern;
  }
  auto folder = std::make_unique<FrameFolder>(dir, work_dir, std::move(lock), failed);
  folder->made_dir_ = made;
  folder->earlier_ = std::move(claim.earlier);
  if (placed == FramesPlaced::kAsTheyCome) {
    folder->replace_earlier_files();
  }
  folder->write_page(true);
  return folder;
}

FrameFolder::FrameFolder(std::string dir, std::string work_dir, epdfile::FolderLock lock,
                         FailedOutputs& failed)
    : LogLines(true),
      dir_(std::move(dir)),
      work_dir_(std::move(work_dir)),
      lock_(std::move(lock)),
      failed_(failed) {}

FrameFolder::~FrameFolder() {
  if (work_dir_ != dir_) {
    std::error_code error;
    fs::remove_all(work_dir_, error);
    lock_.release();
    if (made_dir_) {
      fs::remove(dir_, error);  // a folder this run made, if nothing else came into it
    }
  }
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
  const std::string path = work_dir_ + "/" + file;
  std::string error;
  try {
    const std::vector<std::uint8_t> bytes = encode();
    error = epdfile::write_whole_file(path, bytes.data(), bytes.size());
  } catch (const epdpng::PngError& e) {
    error = e.what();
  }
  if (!error.empty()) {
    failed_.failed(path, error);
    return false;
  }
  if (work_dir_ == dir_) {
    record(file);
  }
  return true;
}

// The earlier run's files go, and the list starts anew for this run's.
void FrameFolder::replace_earlier_files() {
  std::error_code error;
  for (const std::string& name : earlier_) {
    fs::remove(fs::path(dir_) / name, error);
  }
  earlier_.clear();
  if (const std::string problem = manifest_.start(dir_); !problem.empty()) {
    failed_.failed(dir_ + "/" + kFramesManifest, problem);
  }
}

void FrameFolder::record(const std::string& file) {
  if (const std::string problem = manifest_.add(file); !problem.empty()) {
    failed_.failed(dir_ + "/" + kFramesManifest, problem);
  }
}

void FrameFolder::add(const Frame& frame) {
  ++frames_shown_;
  PageEntry entry;
  entry.number = frame.number;
  entry.kind = refresh_name(frame.kind);
  entry.file = frame_file_name(frame);
  if (!write(entry.file, [&] { return frame_png(frame.picture); })) {
    pending_lines_.clear();
    return;  // the page lists only the frames that are there
  }
  if (entries_.size() == kFramesPerPage) {
    // The page is full: written a last time, with the way to the next, and let go.
    write_page(false);
    entries_.clear();
    ++page_;
    page_first_frame_ = frames_written_ + 1;
  }
  ++frames_written_;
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
    write_page(true);
  }
}

std::string FrameFolder::page_file(int page) const {
  return page == 1 ? "index.html" : "index-" + std::to_string(page) + ".html";
}

// The page is rewritten every second of a long run: it is swapped in, not renamed over.
void FrameFolder::write_page(bool last) {
  page_time_ = std::chrono::steady_clock::now();
  const std::string path = work_dir_ + "/" + page_file(page_);
  const PagePlace place{.first_frame = page_first_frame_,
                        .previous = page_ > 1 ? page_file(page_ - 1) : "",
                        .next = last ? "" : page_file(page_ + 1),
                        .running = last && !finished_};
  const auto put = [&](bool with_log) {
    const std::string page = page_html(entries_, place, with_log);
    return epdfile::write_whole_file(path, page.data(), page.size(), epdfile::Dash::kIsAFile,
                                     epdfile::Replace::kSwap);
  };
  const std::string error = put(true);
  if (error.empty()) {
    page_written_ = true;
  } else if (put(false).empty()) {
    // Short of room, a page of the frames alone is better than none.
    failed_.incomplete(dir_ + "/" + page_file(page_) + " (without the log lines)");
    page_written_ = true;
  } else {
    failed_.failed(path, error);
    failed_.incomplete(dir_ + "/" + page_file(page_));
    return;
  }
  if (page_ > pages_recorded_ && work_dir_ == dir_) {
    record(page_file(page_));
    pages_recorded_ = page_;
  }
}

// The work folder's files replace the old frames and pages.
void FrameFolder::put_in_place() {
  if (work_dir_ == dir_) {
    return;
  }
  replace_earlier_files();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(work_dir_, error)) {
    const std::string name = entry.path().filename().string();
    const fs::path to = fs::path(dir_) / name;
    std::error_code moved;
    fs::rename(entry.path(), to, moved);
    if (moved) {
      failed_.failed(to.string(), "cannot put the file in place: " + moved.message());
      failed_.incomplete(to.string());
    } else {
      record(name);
    }
  }
  fs::remove_all(work_dir_, error);
  work_dir_ = dir_;
}

void FrameFolder::finished(const RunCounts&, std::uint64_t) {
  finished_ = true;
  write_page(true);
  put_in_place();
  if (frames_written_ < frames_shown_) {
    failed_.incomplete(dir_ + ": " + std::to_string(frames_written_) + " of " +
                       std::to_string(frames_shown_) + " frames written");
  }
}

}  // namespace epdsim
