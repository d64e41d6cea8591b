// epd-image against ImageMagick, GraphicsMagick and Pillow (peers.h says how each is run):
// the whole-process time of each job, our time within a process against Pillow's, and how
// close each one's Floyd-Steinberg comes to the source of the pictures under
// bench/image/pictures.
//
// Every figure is recorded beside its target (bench/support/targets.h); the exit status is 1
// when any target is missed. A peer that is not installed leaves its comparisons "not
// measured".
//
// The jobs' large pictures, a photograph-like scene of 4000 x 3000 as a PNG and as a
// camera's JPEG, are drawn here at the start, so that nothing large is committed.
//
// Closeness is the blurred ΔE of measure.h: the source as the panel's landscape view (a
// picture to fit scaled by area averaging in linear light, the light each panel pixel
// should give) against the inks' light, both blurred in linear light, where the light of
// a fine pattern mixes on its way to the eye. Every program's picture is read back from its
// PNG file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/image/jpeg_file.h"
#include "bench/image/measure.h"
#include "bench/image/peers.h"
#include "bench/image/pictures.h"
#include "bench/support/processes.h"
#include "bench/support/targets.h"
#include "png/png_writer.h"
#include "tools/image/image.h"

namespace {

namespace fs = std::filesystem;
using epdbench::Job;
using epdbench::Peer;

const fs::path kPictures = EPD_BENCH_PICTURES;

const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "epd-image-bench-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return dir;
}

std::vector<const Peer*>& peers() {
  static std::vector<const Peer*> all;
  return all;
}

// Of the peer's time: half of ImageMagick's, and no more than the others'.
double time_target(const Peer& peer) {
  return std::string(peer.name()) == "ImageMagick" ? 0.5 : 1.0;
}

// A photograph-like scene of 4000 x 3000, as a PNG and as a camera's JPEG.
struct Photos {
  fs::path png;
  fs::path jpeg;
};

const Photos kPhotos{scratch() / "photo.png", scratch() / "photo.jpg"};

// Drawn once, when a job first needs them.
void draw_photos() {
  static const bool drawn = [] {
    constexpr int kWidth = 4000, kHeight = 3000;
    const std::vector<std::uint8_t> rgb =
        benchpaint::render(kWidth, kHeight, 1, benchpaint::scene(kWidth, kHeight), 2.0f);
    epdimg::write_output(kPhotos.png.string(),
                         epdpng::encode({kWidth, kHeight, epdpng::Channels::kRgb, rgb.data()}));
    epdimg::write_output(kPhotos.jpeg.string(),
                         epdbench::encode_jpeg(kWidth, kHeight, rgb.data(), 90, true));
    return true;
  }();
  (void)drawn;
}

struct Times {
  double ours_ms = 0;
  double theirs_ms = 0;
};

// The median wall times of `runs` runs of each program, taken in turns so that a change in
// the machine's load falls on both alike; nothing when a run failed.
std::optional<Times> median_times(const Job& job, const Peer& peer, int runs) {
  const auto mine = epdbench::ours().argv(job, scratch() / "ours.png");
  const auto its = peer.argv(job, scratch() / "theirs.png");
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < runs; ++i) {
    const auto t = epdbench::run_timed(mine);
    const auto u = epdbench::run_timed(its);
    if (!t || !u) {
      return std::nullopt;
    }
    a.push_back(*t);
    b.push_back(*u);
  }
  return Times{epdbench::median(a), epdbench::median(b)};
}

struct TimedJob {
  Job job;
  int runs;  // of each program
};

// Our time on the job against the peer's.
void job_time(benchmark::State& state, const TimedJob& timed, const Peer* peer) {
  const Job& job = timed.job;
  const std::string name = std::string("epd-image against ") + peer->name() + ", " + job.title;
  if (!peer->missing().empty()) {
    for (auto _ : state) {
    }
    epdbench::not_measured(name, peer->missing());
    return;
  }
  if (job.picture == kPhotos.png || job.picture == kPhotos.jpeg) {
    draw_photos();
  }
  Times times;
  for (auto _ : state) {
    const std::optional<Times> t = median_times(job, *peer, timed.runs);
    if (!t) {
      state.SkipWithError("a run of the job failed");
      epdbench::failed(name, "a run of the job failed");
      return;
    }
    times = *t;
  }
  epdbench::note(state, std::string("epd-image, ") + job.title + " (beside " + peer->name() + ")",
                 times.ours_ms, "ms");
  epdbench::note(state, std::string(peer->name()) + ", " + job.title, times.theirs_ms, "ms");
  epdbench::figure(state, name, times.ours_ms / times.theirs_ms, "x", time_target(*peer),
                   epdbench::Better::kLower);
}

std::vector<TimedJob> timed_jobs() {
  const fs::path scene = kPictures / "scene.png";
  const fs::path large = kPictures / "scene-large.png";
  return {
      {{"250x122_nearest", "250 x 122, nearest", scene, false, false}, 25},
      {{"250x122_floyd", "250 x 122, Floyd-Steinberg", scene, false, true}, 25},
      {{"2000x1000_fit_nearest", "2000 x 1000 fitted, nearest", large, true, false}, 15},
      {{"2000x1000_fit_floyd", "2000 x 1000 fitted, Floyd-Steinberg", large, true, true}, 15},
      {{"4000x3000_fit_floyd", "4000 x 3000 PNG fitted, Floyd-Steinberg", kPhotos.png, true, true},
       5},
      {{"4000x3000_jpeg_fit_floyd", "4000 x 3000 JPEG fitted, Floyd-Steinberg", kPhotos.jpeg, true,
        true},
       7},
  };
}

// ---- Within a process ----------------------------------------------------------------------

// What epd-image does for `-o OUT.png --dither floyd` on a panel-sized picture, open to
// save, in this process.
void convert_in_process(const fs::path& in, const fs::path& out) {
  const epdimg::PanelPicture picture = epdimg::read_panel_picture(in.string(), {});
  const epdimg::InkImage inks = epdimg::panel_inks(picture, epdimg::Dither::kFloydSteinberg);
  epdimg::write_output(out.string(),
                       epdimg::encode_png(epdimg::from_planes(epdimg::to_planes(inks))));
}

// Our time for the small Floyd-Steinberg job within a process against Pillow's quantize of
// the same picture within its own: at most Pillow's. Both take turns, a block of runs each,
// so that a change in the machine's load falls on both alike; the figure is the median of
// the blocks' ratios.
void in_process(benchmark::State& state) {
  constexpr int kBlocks = 5;
  constexpr int kRuns = 100;  // a block
  const std::string name = "epd-image within a process against Pillow, 250 x 122, Floyd-Steinberg";
  const fs::path scene = kPictures / "scene.png";
  const std::string python = epdbench::pillow_python(peers());
  std::vector<double> ours;
  std::vector<double> theirs;
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int block = 0; block < kBlocks; ++block) {
      std::vector<double> times;
      for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        convert_in_process(scene, scratch() / "in-process.png");
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
      }
      ours.push_back(epdbench::median(times));
      if (python.empty()) {
        continue;
      }
      const std::string line =
          epdbench::first_line({python, EPD_BENCH_PILLOW_SCRIPT, "in-process", scene.string(),
                                (scratch() / "pillow.png").string(), std::to_string(kRuns)});
      theirs.push_back(std::atof(line.c_str()));
      ratios.push_back(ours.back() / theirs.back());
    }
  }
  epdbench::note(state, "epd-image within a process, 250 x 122, Floyd-Steinberg",
                 epdbench::median(ours), "ms");
  if (python.empty()) {
    epdbench::not_measured(name, "Pillow is not installed (Debian: python3-pil)");
    return;
  }
  if (!(epdbench::median(theirs) > 0)) {
    epdbench::failed(name, "the Pillow script did not run through");
    return;
  }
  epdbench::note(state, "Pillow within a process, 250 x 122, Floyd-Steinberg",
                 epdbench::median(theirs), "ms");
  epdbench::figure(state, name, epdbench::median(ratios), "x", 1.0, epdbench::Better::kLower);
}

// ---- Closeness to the source ------------------------------------------------------------

struct Shipped {
  const char* name;
  const char* title;  // for the figures
  const char* picture;
  bool fit;
};

const Shipped kShipped[] = {
    {"scene", "the scene", "scene.png", false},
    {"screen", "the screen", "screen.png", false},
    {"poster", "the poster", "poster.png", false},
    {"scene_large_fitted", "the large scene fitted", "scene-large.png", true},
};

Job floyd_job(const Shipped& s) {
  return {s.name, s.title, kPictures / s.picture, s.fit, true};
}

// The source as the panel's landscape view: the light each panel pixel should give.
epdimg::LinearImage panel_view(const Shipped& s) {
  const epdimg::LinearImage picture = epdimg::read_picture((kPictures / s.picture).string());
  if (!s.fit) {
    return epdimg::to_landscape(picture);
  }
  const epdimg::Size target = epdimg::fit_target(picture);
  return epdimg::to_landscape(epdimg::fit(picture, target.width, target.height));
}

// A program's picture of inks read back; nothing when a pixel is not one of the inks, or
// when it is not of the panel's size.
std::optional<epdimg::InkImage> inks_of(const fs::path& path) {
  const epdimg::LinearImage light = epdimg::read_picture(path.string());
  epdimg::InkImage inks(light.width, light.height);
  const epdimg::Ink each[] = {epdimg::Ink::kWhite, epdimg::Ink::kBlack, epdimg::Ink::kRed};
  epdimg::InkImage three(3, 1);
  three.pixels = {each[0], each[1], each[2]};
  const epdimg::LinearImage ink_colours = epdbench::ink_light(three);
  for (std::size_t i = 0; i < light.pixels.size(); ++i) {
    const epdimg::Linear& c = light.pixels[i];
    bool found = false;
    for (std::size_t k = 0; k < 3 && !found; ++k) {
      const epdimg::Linear& ink = ink_colours.pixels[k];
      found = std::abs(c.r - ink.r) + std::abs(c.g - ink.g) + std::abs(c.b - ink.b) < 3e-3f;
      if (found) {
        inks.pixels[i] = each[k];
      }
    }
    if (!found) {
      std::fprintf(stderr, "%s: a pixel that is none of the inks\n", path.c_str());
      return std::nullopt;
    }
  }
  return inks;
}

// The inks a program makes of a picture; nothing when it fails or writes other colours.
std::optional<epdimg::InkImage> dithered(const Peer& peer, const Job& job) {
  const fs::path out = scratch() / (std::string(peer.name()) + ".png");
  if (!epdbench::run_timed(peer.argv(job, out))) {
    return std::nullopt;
  }
  return inks_of(out);
}

// Our Floyd-Steinberg no farther from the source than each peer's, in blurred ΔE; and no
// red where the source has no red hue (the peers' stray red is noted beside).
void closeness(benchmark::State& state, const Shipped& s) {
  const Job job = floyd_job(s);
  const epdimg::LinearImage source = panel_view(s);
  const std::string ours_name = std::string("blurred ΔE of Floyd-Steinberg, ") + s.title;
  const std::string red_name = std::string("red pixels without red hue, ") + s.title;
  for (auto _ : state) {
    const std::optional<epdimg::InkImage> mine = dithered(epdbench::ours(), job);
    if (!mine) {
      state.SkipWithError("epd-image failed on the picture");
      epdbench::failed(ours_name, "epd-image failed on the picture");
      return;
    }
    const double our_delta = epdbench::blurred_delta_e(source, epdbench::ink_light(*mine));
    epdbench::note(state, ours_name, our_delta, "");
    epdbench::figure(state, red_name, epdbench::red_without_red_hue(source, *mine), "pixels", 0,
                     epdbench::Better::kLower);
    for (const Peer* peer : peers()) {
      const std::string name = ours_name + ", against " + peer->name() + "'s";
      if (!peer->missing().empty()) {
        epdbench::not_measured(name, peer->missing());
        continue;
      }
      const std::optional<epdimg::InkImage> theirs = dithered(*peer, job);
      if (!theirs || theirs->width != mine->width || theirs->height != mine->height) {
        epdbench::failed(name, std::string(peer->name()) + " made no picture of the inks");
        continue;
      }
      // The target is the peer's own figure on the picture.
      epdbench::figure(state, name, our_delta, "",
                       epdbench::blurred_delta_e(source, epdbench::ink_light(*theirs)),
                       epdbench::Better::kLower);
      epdbench::note(state, red_name + ", " + peer->name(),
                     epdbench::red_without_red_hue(source, *theirs), "pixels");
    }
  }
}

void register_all() {
  for (const TimedJob& timed : timed_jobs()) {
    for (const Peer* peer : peers()) {
      benchmark::RegisterBenchmark(
          (std::string("Time/") + timed.job.name + "/" + peer->name()).c_str(), job_time, timed,
          peer)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
  benchmark::RegisterBenchmark("InProcess/250x122_floyd", in_process)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  for (const Shipped& s : kShipped) {
    benchmark::RegisterBenchmark((std::string("Closeness/") + s.name).c_str(), closeness, s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  peers() = epdbench::peers(scratch());
  for (const Peer* peer : peers()) {
    if (peer->missing().empty()) {
      std::printf("%s: %s\n", peer->name(), peer->version().c_str());
    } else {
      std::printf("%s: its comparisons are skipped\n", peer->missing().c_str());
    }
  }
  std::printf("Each is run as bench/image/peers.h says.\n");
  std::fflush(stdout);
  register_all();
  const int status = epdbench::run(argc, argv);
  std::error_code error;
  fs::remove_all(scratch(), error);
  return status;
}
