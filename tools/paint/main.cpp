// epd-paint: draws the demo's pictures as PNG files, which epd-image then converts.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "files/streams.h"
#include "tools/image/image.h"
#include "tools/paint/scenes.h"

namespace {

constexpr const char* kUsage = R"(Usage: epd-paint [--fonts DIR] OUTDIR

Draws the demo's pictures into OUTDIR: test_card.png, lighthouse.png and counter_base.png
({landscape}, landscape), digits.png (320 x 64: ten 32 x 64 digits) and colon.png (32 x 64).
Text is set in DejaVu Sans and DejaVu Sans Bold from DIR (default
/usr/share/fonts/truetype/dejavu).
)";

int paint(const std::filesystem::path& fonts_dir, const std::filesystem::path& out) {
  const epdpaint::Fonts fonts(fonts_dir);
  // Both faces are checked before any drawing, so a missing one stops the run with no picture
  // written.
  for (const auto& font : {fonts.regular, fonts.bold}) {
    if (!std::filesystem::exists(font)) {
      std::cerr << "epd-paint: " << font.string() << ": no such font\n";
      return 1;
    }
  }
  struct Picture {
    const char* name;
    // One signature for every scene lets the table hold them all, which is why lighthouse() takes
    // fonts it does not use.
    epdpaint::Canvas (*draw)(const epdpaint::Fonts&);
  };
  const Picture pictures[] = {{"test_card.png", epdpaint::test_card},
                              {"lighthouse.png", epdpaint::lighthouse},
                              {"counter_base.png", epdpaint::counter_base},
                              {"digits.png", epdpaint::digits},
                              {"colon.png", epdpaint::colon}};
  for (const Picture& p : pictures) {
    const std::filesystem::path path = out / p.name;
    // Covers drawing as well as writing, since a Font that fails to load throws from inside the
    // scene. The first failure ends the run; pictures already written stay.
    try {
      epdimg::write_output(path.string(), p.draw(fonts).png());
    } catch (const std::exception& e) {
      std::cerr << "epd-paint: " << path.string() << ": " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  epdfile::start_tool();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path fonts_dir = "/usr/share/fonts/truetype/dejavu";
  std::filesystem::path out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Arguments are read in order, so a bad one before --help is reported first.
    if (args[i] == "-h" || args[i] == "--help") {
      std::cout << epdimg::panel_text(kUsage);
      return epdfile::exit_status(0, "epd-paint");
    }
    // Without a folder after it, --fonts falls to the next branch and is refused as unexpected.
    // Given twice, the last folder counts.
    if (args[i] == "--fonts" && i + 1 < args.size()) {
      fonts_dir = args[++i];
    } else if (args[i].starts_with("-") || !out.empty()) {
      std::cerr << "epd-paint: unexpected argument '" << args[i] << "' (see --help)\n";
      return 1;
    } else {
      out = args[i];
    }
  }
  // The folder has no default, unlike the fonts.
  if (out.empty()) {
    std::cerr << "epd-paint: no output folder (see --help)\n";
    return 1;
  }
  return paint(fonts_dir, out);
}
