// epd-image against ImageMagick: the whole-process time of the four jobs, and how close each
// one's Floyd-Steinberg comes to the source of the pictures under bench/image/pictures.
//
// Every figure is recorded beside its target (bench/support/targets.h); the exit status is 1
// when any target is missed. Without ImageMagick our own figures still print, and the
// comparisons say that they were not measured.
//
// ImageMagick is run as
//   convert IN.png -dither None|FloydSteinberg -remap PALETTE.png OUT.png
// and, for a picture to be scaled, as
//   convert IN.png -resize 250x122 -background white -gravity center -extent 250x122
//           -dither None|FloydSteinberg -remap PALETTE.png OUT.png
// with PALETTE.png the three inks (white, black and red) in a row. Both write a PNG.
//
// Closeness is the blurred ΔE of measure.h: the source as the panel's landscape view (a
// picture to fit scaled by area averaging in linear light, the light each panel pixel
// should give) against the inks' light, both blurred in linear light, where the light of
// a fine pattern mixes on its way to the eye. Both programs' pictures are read back from
// their PNG files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/image/measure.h"
#include "bench/image/processes.h"
#include "bench/support/targets.h"
#include "png/png_writer.h"
#include "tools/image/image.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictures = EPD_BENCH_PICTURES;
constexpr double kTimeTarget = 0.5;  // of ImageMagick's time
constexpr int kRuns = 25;            // of each program, for each job

std::string imagemagick;  // empty when not installed
constexpr const char* kNoImageMagick = "ImageMagick's convert is not installed";

const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "epd-image-bench-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return dir;
}

// The three inks in a row, for ImageMagick's -remap.
fs::path palette_png() {
  const fs::path path = scratch() / "palette.png";
  std::array<std::uint8_t, 9> rgb{};
  std::size_t at = 0;
  for (const epdimg::Ink ink : {epdimg::Ink::kWhite, epdimg::Ink::kBlack, epdimg::Ink::kRed}) {
    const epdimg::Srgb8 c = epdimg::ink_colour(ink);
    rgb[at++] = c.r;
    rgb[at++] = c.g;
    rgb[at++] = c.b;
  }
  epdimg::write_output(path.string(), epdpng::encode({3, 1, epdpng::Channels::kRgb, rgb.data()}));
  return path;
}

// The panel's landscape size as ImageMagick takes it: "250x122".
std::string geometry() {
  return std::to_string(epdimg::kLandscapeWidth) + "x" + std::to_string(epdimg::kLandscapeHeight);
}

struct Job {
  const char* name;
  const char* title;  // for the figures
  const char* picture;
  bool fit;
  bool floyd;
};

std::vector<std::string> ours(const Job& job, const fs::path& out) {
  std::vector<std::string> args = {EPD_IMAGE_TOOL, (kPictures / job.picture).string(),
                                   "--dither",     job.floyd ? "floyd" : "none",
                                   "-o",           out.string()};
  if (job.fit) {
    args.push_back("--fit");
  }
  return args;
}

std::vector<std::string> theirs(const Job& job, const fs::path& out) {
  static const fs::path palette = palette_png();
  std::vector<std::string> args = {imagemagick, (kPictures / job.picture).string()};
  if (job.fit) {
    args.insert(args.end(), {"-resize", geometry(), "-background", "white", "-gravity", "center",
                             "-extent", geometry()});
  }
  args.insert(args.end(), {"-dither", job.floyd ? "FloydSteinberg" : "None", "-remap",
                           palette.string(), out.string()});
  return args;
}

struct Times {
  double ours_ms = 0;
  double theirs_ms = 0;
};

// The median wall times of `kRuns` runs of each program, taken in turns so that a change in
// the machine's load falls on both alike; nothing when a run failed.
std::optional<Times> median_times(const Job& job) {
  const auto mine = ours(job, scratch() / "ours.png");
  const auto its = theirs(job, scratch() / "theirs.png");
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < kRuns; ++i) {
    const auto t = epdbench::run_timed(mine);
    const auto u = imagemagick.empty() ? std::optional<double>(0) : epdbench::run_timed(its);
    if (!t || !u) {
      return std::nullopt;
    }
    a.push_back(*t);
    b.push_back(*u);
  }
  return Times{epdbench::median(a), epdbench::median(b)};
}

// Our time on the job against ImageMagick's: at most half of it.
void job_time(benchmark::State& state, const Job& job) {
  const std::string name = std::string("epd-image against ImageMagick, ") + job.title;
  Times times;
  for (auto _ : state) {
    const std::optional<Times> t = median_times(job);
    if (!t) {
      state.SkipWithError("a run of the job failed");
      epdbench::failed(name, "a run of the job failed");
      return;
    }
    times = *t;
  }
  epdbench::note(state, std::string("epd-image, ") + job.title, times.ours_ms, "ms");
  if (imagemagick.empty()) {
    epdbench::not_measured(name, kNoImageMagick);
    return;
  }
  epdbench::note(state, std::string("ImageMagick, ") + job.title, times.theirs_ms, "ms");
  epdbench::figure(state, name, times.ours_ms / times.theirs_ms, "x", kTimeTarget,
                   epdbench::Better::kLower);
}

const Job kJobs[] = {
    {"250x122_nearest", "250 x 122, nearest", "scene.png", false, false},
    {"250x122_floyd", "250 x 122, Floyd-Steinberg", "scene.png", false, true},
    {"2000x1000_fit_floyd", "2000 x 1000 fitted, Floyd-Steinberg", "scene-large.png", true, true},
    {"2000x1000_fit_nearest", "2000 x 1000 fitted, nearest", "scene-large.png", true, false},
};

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

// The source as the panel's landscape view: the light each panel pixel should give.
epdimg::LinearImage panel_view(const Shipped& s) {
  const epdimg::LinearImage picture = epdimg::read_picture(kPictures / s.picture);
  if (!s.fit) {
    return epdimg::to_landscape(picture);
  }
  const epdimg::Size target = epdimg::fit_target(picture);
  return epdimg::to_landscape(epdimg::fit(picture, target.width, target.height));
}

// A program's picture of inks read back; throws when a pixel is not one of the inks.
epdimg::InkImage inks_of(const fs::path& path) {
  const epdimg::LinearImage light = epdimg::read_picture(path);
  epdimg::InkImage inks(light.width, light.height);
  const epdimg::InkImage each = [] {
    epdimg::InkImage three(3, 1);
    three.pixels = {epdimg::Ink::kWhite, epdimg::Ink::kBlack, epdimg::Ink::kRed};
    return three;
  }();
  const epdimg::LinearImage ink_colours = epdbench::ink_light(each);
  for (std::size_t i = 0; i < light.pixels.size(); ++i) {
    const epdimg::Linear& c = light.pixels[i];
    bool found = false;
    for (std::size_t k = 0; k < 3 && !found; ++k) {
      const epdimg::Linear& ink = ink_colours.pixels[k];
      found = std::abs(c.r - ink.r) + std::abs(c.g - ink.g) + std::abs(c.b - ink.b) < 3e-3f;
      if (found) {
        inks.pixels[i] = each.pixels[k];
      }
    }
    if (!found) {
      throw epdimg::ImageError(path.string() + ": a pixel that is none of the inks");
    }
  }
  return inks;
}

struct Dithered {
  epdimg::InkImage inks;
  bool ok = false;
};

// The inks a program makes of a picture; not ok when it fails or writes other colours.
Dithered dithered(const std::vector<std::string>& argv, const fs::path& out) {
  if (!epdbench::run_timed(argv)) {
    return {};
  }
  try {
    return {inks_of(out), true};
  } catch (const epdimg::ImageError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return {};
  }
}

// Our Floyd-Steinberg of the job; not ok, with the figure `name` counted as missed, when
// epd-image fails on the picture.
Dithered our_floyd(benchmark::State& state, const std::string& name, const Job& job) {
  Dithered a = dithered(ours(job, scratch() / "ours.png"), scratch() / "ours.png");
  if (!a.ok) {
    state.SkipWithError("epd-image failed on the picture");
    epdbench::failed(name, "epd-image failed on the picture");
  }
  return a;
}

// Our Floyd-Steinberg no farther from the source than ImageMagick's, in blurred ΔE.
void closeness(benchmark::State& state, const Shipped& s) {
  const std::string name = std::string("blurred ΔE of Floyd-Steinberg, ") + s.title;
  const Job job{s.name, s.title, s.picture, s.fit, true};
  const epdimg::LinearImage source = panel_view(s);
  double mine = 0;
  double its = 0;
  for (auto _ : state) {
    const Dithered a = our_floyd(state, name, job);
    if (!a.ok) {
      return;
    }
    mine = epdbench::blurred_delta_e(source, epdbench::ink_light(a.inks));
    if (!imagemagick.empty()) {
      const Dithered b = dithered(theirs(job, scratch() / "theirs.png"), scratch() / "theirs.png");
      if (!b.ok) {
        state.SkipWithError("ImageMagick failed on the picture");
        epdbench::failed(name, "ImageMagick failed on the picture");
        return;
      }
      its = epdbench::blurred_delta_e(source, epdbench::ink_light(b.inks));
      state.counters["im_red_without_red_hue"] = epdbench::red_without_red_hue(source, b.inks);
    }
    state.counters["red_without_red_hue"] = epdbench::red_without_red_hue(source, a.inks);
  }
  if (imagemagick.empty()) {
    epdbench::note(state, name, mine, "");
    epdbench::not_measured(name + ", against ImageMagick's", kNoImageMagick);
    return;
  }
  // The target is ImageMagick's own figure on the picture.
  epdbench::figure(state, name + ", against ImageMagick's", mine, "", its,
                   epdbench::Better::kLower);
}

// No red pixel of our Floyd-Steinberg where the source has no red hue.
void red_where_none(benchmark::State& state, const Shipped& s) {
  const std::string name = std::string("red pixels without red hue, ") + s.title;
  const Job job{s.name, s.title, s.picture, s.fit, true};
  const epdimg::LinearImage source = panel_view(s);
  int count = 0;
  for (auto _ : state) {
    const Dithered a = our_floyd(state, name, job);
    if (!a.ok) {
      return;
    }
    count = epdbench::red_without_red_hue(source, a.inks);
  }
  epdbench::figure(state, name, count, "pixels", 0, epdbench::Better::kLower);
}

void register_all() {
  for (const Job& job : kJobs) {
    benchmark::RegisterBenchmark((std::string("Time/") + job.name).c_str(), job_time, job)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  for (const Shipped& s : kShipped) {
    benchmark::RegisterBenchmark((std::string("BlurredDeltaE/") + s.name).c_str(), closeness, s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  for (const Shipped& s : kShipped) {
    benchmark::RegisterBenchmark((std::string("RedWithoutRedHue/") + s.name).c_str(),
                                 red_where_none, s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  imagemagick = epdbench::find_imagemagick();
  if (imagemagick.empty()) {
    std::printf("ImageMagick's convert is not installed: the comparisons with it are skipped\n");
  } else {
    std::printf(
        "ImageMagick: %s (%s), run as\n  %s IN.png [-resize %s -background white "
        "-gravity center -extent %s] -dither None|FloydSteinberg -remap PALETTE.png "
        "OUT.png\n",
        imagemagick.c_str(), epdbench::version_of(imagemagick).c_str(), imagemagick.c_str(),
        geometry().c_str(), geometry().c_str());
  }
  std::fflush(stdout);
  register_all();
  const int status = epdbench::run(argc, argv);
  std::error_code error;
  fs::remove_all(scratch(), error);
  return status;
}
