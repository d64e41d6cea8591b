// How each program is found and run on a job.
#include "bench/image/peers.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "bench/support/processes.h"
#include "png/png_writer.h"
#include "tools/image/image.h"

namespace epdbench {
namespace {

namespace fs = std::filesystem;

// Turns a job into the command line of each program in the comparison. peers prepares what they
// share, a palette picture in the scratch directory and the INKS environment variable, and then
// hands out one object for each rival program. Those objects look for their executable while being
// constructed, and missing reports a search that found nothing, so it is to be asked before argv
// or version is used. argv only assembles words; running them is left to the caller.
constexpr epdimg::Ink kInks[] = {epdimg::Ink::kWhite, epdimg::Ink::kBlack, epdimg::Ink::kRed};

// The three inks in a row, for the Magicks' -remap and -map.
fs::path palette_png(const fs::path& scratch) {
  const fs::path path = scratch / "palette.png";
  // Three inks of three bytes each; another entry in kInks needs a larger array.
  std::array<std::uint8_t, 9> rgb{};
  std::size_t at = 0;
  for (const epdimg::Ink ink : kInks) {
    const epdimg::Srgb8 c = epdimg::ink_colour(ink);
    rgb[at++] = c.r;
    rgb[at++] = c.g;
    rgb[at++] = c.b;
  }
  epdimg::write_output(path.string(), epdpng::encode({3, 1, epdpng::Channels::kRgb, rgb.data()}));
  return path;
}

// The same inks for the Pillow script: "FFFFFF,000000,C8102E".
std::string inks_setting() {
  std::string text;
  for (const epdimg::Ink ink : kInks) {
    const epdimg::Srgb8 c = epdimg::ink_colour(ink);
    // Three 8-bit channels print as six digits, and the closing zero makes seven characters.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.r, c.g, c.b);
    if (!text.empty()) {
      text += ',';
    }
    text += hex;
  }
  return text;
}

// Takes its program from EPD_IMAGE_TOOL instead of searching, so missing has nothing to report,
// and version gives that same value.
class Ours : public Peer {
 public:
  const char* name() const override { return "epd-image"; }
  std::string missing() const override { return ""; }
  std::vector<std::string> argv(const Job& job, const fs::path& out) const override {
    std::vector<std::string> args = {EPD_IMAGE_TOOL, job.picture.string(),
                                     "--dither",     job.floyd ? "floyd" : "none",
                                     "-o",           out.string()};
    if (job.fit) {
      args.push_back("--fit");
    }
    return args;
  }
  std::string version() const override { return EPD_IMAGE_TOOL; }
};

// ImageMagick and GraphicsMagick, which take the same words for most of it.
class Magick : public Peer {
 public:
  // The name and the map option are kept as bare pointers, so they must outlive the object, as
  // string literals do. The two dither lists are the words for a job with Floyd-Steinberg and for
  // one without.
  Magick(const char* name, const Wanted& wanted, std::vector<std::string> before,
         std::vector<std::string> dither, std::vector<std::string> nearest, const char* map,
         fs::path palette)
      : name_(name),
        program_(find_program(wanted)),
        wanted_(wanted),
        before_(std::move(before)),
        dither_(std::move(dither)),
        nearest_(std::move(nearest)),
        map_(map),
        palette_(std::move(palette)) {}

  const char* name() const override { return name_; }
  std::string missing() const override {
    return program_.empty() ? std::string(name_) + " is not installed" : "";
  }
  std::vector<std::string> argv(const Job& job, const fs::path& out) const override {
    std::vector<std::string> args = {program_};
    // These words directly follow the program because GraphicsMagick expects its subcommand,
    // "convert", there.
    args.insert(args.end(), before_.begin(), before_.end());
    args.push_back(job.picture.string());
    if (job.fit) {
      // The resize keeps the proportions, so one side may fall short of the panel, and the extent
      // fills the rest with white. A 500x500 picture becomes 122x122 and is then widened to
      // 250x122. This stands before the palette step, since scaling afterwards would blend the
      // inks into colours outside the palette.
      args.insert(args.end(), {"-resize", geometry(), "-background", "white", "-gravity", "center",
                               "-extent", geometry()});
    }
    const auto& dither = job.floyd ? dither_ : nearest_;
    args.insert(args.end(), dither.begin(), dither.end());
    args.insert(args.end(), {map_, palette_.string(), out.string()});
    return args;
  }
  std::string version() const override {
    std::vector<std::string> ask = {program_};
    ask.insert(ask.end(), wanted_.asked.begin(), wanted_.asked.end());
    return first_line(ask);
  }

 private:
  const char* name_;
  std::string program_;
  Wanted wanted_;
  std::vector<std::string> before_;
  std::vector<std::string> dither_;
  std::vector<std::string> nearest_;
  const char* map_;
  fs::path palette_;
};

class Pillow : public Peer {
 public:
  // The command imports PIL, which fails in a Python without Pillow, so an empty path can mean
  // that Pillow is lacking even where Python is present.
  Pillow()
      : python_(find_program({"python3",
                              {"-c", "import PIL; print('Pillow', PIL.__version__)"},
                              "Pillow",
                              "EPD_BENCH_PYTHON"})) {}
  const char* name() const override { return "Pillow"; }
  std::string missing() const override {
    return python_.empty() ? "Pillow is not installed (Debian: python3-pil)" : "";
  }
  // The script takes its arguments by position, with the two flags as "1" or "0". The inks are not
  // among them: they travel in INKS, so peers must have run first.
  std::vector<std::string> argv(const Job& job, const fs::path& out) const override {
    return {python_,
            EPD_BENCH_PILLOW_SCRIPT,
            "job",
            job.picture.string(),
            out.string(),
            job.fit ? "1" : "0",
            job.floyd ? "1" : "0"};
  }
  std::string version() const override {
    return python_ + ", " +
           first_line({python_, "-c", "import PIL; print('Pillow', PIL.__version__)"});
  }
  const std::string& python() const { return python_; }

 private:
  std::string python_;
};

}  // namespace

std::string geometry() {
  return std::to_string(epdimg::kLandscapeWidth) + "x" + std::to_string(epdimg::kLandscapeHeight);
}

const Peer& ours() {
  static const Ours peer;
  return peer;
}

std::vector<const Peer*> peers(const fs::path& scratch) {
  // Set in this process so that the programs it starts inherit it; the 1 replaces a value already
  // there.
  setenv("INKS", inks_setting().c_str(), 1);
  const fs::path palette = palette_png(scratch);
  // Built on the first call and kept, so the returned pointers stay valid until the program ends.
  // The objects hold the palette path of that first call, so its scratch directory must last as
  // long as they are run.
  static const Magick imagemagick(
      "ImageMagick", {"convert", {"-version"}, "ImageMagick", "EPD_BENCH_CONVERT"}, {},
      {"-dither", "FloydSteinberg"}, {"-dither", "None"}, "-remap", palette);
  // ImageMagick names the dither method after -dither, while here the option is a bare switch and
  // the plus sign turns it off.
  static const Magick graphicsmagick(
      "GraphicsMagick", {"gm", {"version"}, "GraphicsMagick", "EPD_BENCH_GM"},
      {"convert", "-limit", "threads", "4"}, {"-dither"}, {"+dither"}, "-map", palette);
  static const Pillow pillow;
  return {&imagemagick, &graphicsmagick, &pillow};
}

std::string pillow_python(const std::vector<const Peer*>& all) {
  for (const Peer* p : all) {
    // The cast gives null for the other peers, so Pillow's place in the list does not matter.
    if (const auto* pillow = dynamic_cast<const Pillow*>(p)) {
      return pillow->python();
    }
  }
  return "";
}

}  // namespace epdbench
