// fontgen: cuts the five bitmap fonts from the Courier Prime face, applies the hand
// touch-ups and writes the font sources and a glyph sheet.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "files/path_clash.h"
#include "files/streams.h"
#include "font_cuts.h"
#include "glyph_sheet.h"
#include "glyph_text.h"
#include "rasterizer.h"
#include "table_source.h"

namespace fs = std::filesystem;
using namespace fontgen;

namespace {

constexpr const char* kUsage =
    "usage: fontgen --faces DIR --glyphs DIR --out DIR [--sheet FILE] [--raster DIR]\n"
    "  --faces DIR      folder holding the Courier Prime faces (.otf)\n"
    "  --glyphs DIR     folder of the hand touch-ups, one fontN.txt per font\n"
    "  --out DIR        folder that receives font8.cpp ... font24.cpp\n"
    "  --sheet FILE  also write a magnified picture of every glyph (PNG)\n"
    "  --raster DIR     also write the glyphs as rasterised, before touch-ups, in the\n"
    "                   touch-up text form: a starting point for new touch-ups\n";

// An empty path in the first three means that the option was not given, and parse_options then
// refuses the run. The two optional ones stay unset and switch off their output.
struct Options {
  fs::path faces;
  fs::path glyphs;
  fs::path out;
  std::optional<fs::path> sheet;
  std::optional<fs::path> raster;
};

// The touch-ups are what --raster writes: the raster folder must be another.
bool is_touch_up(std::string_view name) {
  return name.ends_with(".txt");
}

// The sentence naming two paths that are one file, or "": the raster folder on the
// touch-ups, the sheet on a font source or a touch-up.
std::string path_clash(const Options& options) {
  epdfile::RunPaths paths;
  paths.add("--glyphs " + options.glyphs.string(), options.glyphs.string(),
            epdfile::PathUse::kFolder, is_touch_up);
  if (options.raster) {
    const std::string name = "--raster " + options.raster->string();
    if (const epdfile::Clash clash =
            paths.add(name, options.raster->string(), epdfile::PathUse::kFolder, is_touch_up)) {
      return clash.sentence(name);
    }
  }
  if (options.sheet) {
    const std::string name = "--sheet " + options.sheet->string();
    if (const epdfile::Clash clash =
            paths.add(name, options.sheet->string(), epdfile::PathUse::kWrite)) {
      return clash.sentence(name);
    }
  }
  return "";
}

// The options, or a sentence saying what is wrong with them.
std::string parse_options(int argc, char** argv, Options& options) {
  std::map<std::string, fs::path*> paths = {
      {"--faces", &options.faces}, {"--glyphs", &options.glyphs}, {"--out", &options.out}};
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool optional = name == "--sheet" || name == "--raster";
    if (!optional && !paths.contains(name)) {
      return "unknown option '" + name + "'";
    }
    if (i + 1 >= argc) {
      return name + " needs a value";
    }
    // Stepping i here skips the value, so the loop goes on with the next option name. An option
    // given twice keeps the last value.
    const fs::path value = argv[++i];
    if (name == "--sheet") {
      options.sheet = value;
    } else if (name == "--raster") {
      options.raster = value;
    } else {
      *paths[name] = value;
    }
  }
  if (options.faces.empty() || options.glyphs.empty() || options.out.empty()) {
    return "--faces, --glyphs and --out are needed";
  }
  // Needs the paths complete, so it comes after the loop and the test for missing ones.
  return path_clash(options);
}

// Turns a returned error text into an exception, which ends run() and is reported by main with
// status 1; an empty text means that the write succeeded.
void write_text(const fs::path& path, const std::string& text) {
  const std::string error = epdfile::write_whole_file(path.string(), text.data(), text.size());
  if (!error.empty()) {
    throw std::runtime_error(path.string() + ": " + error);
  }
}

// Opens the face anew for each cut and puts every code into the slot code - 32, so 'A' (65) lands
// in slot 33. The later steps use the same indexing.
GlyphSet rasterise(const FontCut& cut, const fs::path& faces) {
  const fs::path face_path = faces / cut.face;
  if (!fs::exists(face_path)) {
    throw std::runtime_error("the face " + face_path.string() + " does not exist");
  }
  Rasterizer rasterizer(face_path);
  GlyphSet glyphs;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    // The space is blank by definition, whatever the face's space glyph holds.
    glyphs[static_cast<std::size_t>(code - kFirstCode)] =
        code == ' ' ? Bitmap(cut.width, cut.height) : rasterizer.render(code, cut);
  }
  return glyphs;
}

// The title starts with ';' and the blocks are parted by blank lines, both of which
// parse_glyph_text skips, so the file can serve as touch-ups as it stands. The text is put
// together in full before anything is written.
void write_raster(const fs::path& path, const FontCut& cut, const GlyphSet& glyphs) {
  std::ostringstream out;
  out << "; " << cut.name << " as rasterised, " << cut.width << " x " << cut.height << "\n";
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    out << '\n';
    write_glyph_block(out, code, glyphs[static_cast<std::size_t>(code - kFirstCode)]);
  }
  write_text(path, out.str());
}

// A touch-up replaces the whole cell, not single pixels. The index stays in range because
// parse_glyph_text admits only codes 32 to 126, and it also holds each block to the size of the
// cell.
void apply_touch_ups(GlyphSet& glyphs, const GlyphBlocks& touch_ups) {
  for (const auto& [code, glyph] : touch_ups) {
    glyphs[static_cast<std::size_t>(code - kFirstCode)] = glyph;
  }
}

// A table must never hold an inked space or a blank printable character: text that
// uses it would silently show gaps.
void check_ink(const FontCut& cut, const GlyphSet& glyphs) {
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const bool blank = glyphs[static_cast<std::size_t>(code - kFirstCode)].blank();
    // One comparison catches both cases: a blank glyph that is not the space, and a space that has
    // ink.
    if (blank != (code == ' ')) {
      throw std::runtime_error(std::string(cut.name) + ": the glyph of code " +
                               std::to_string(code) + (blank ? " has no ink" : " is not blank"));
    }
  }
}

// Each font is finished before the next begins. The raw glyphs must be saved before the touch-ups
// overlay them, and the ink check must follow the overlay, since a touch-up can fill a blank glyph
// as well as empty one. An exception stops the run at once: if the third font fails, the sources
// of the first two are already written and no sheet is drawn.
void run(const Options& options) {
  std::vector<GlyphSet> fonts;
  for (const FontCut& cut : kFontCuts) {
    GlyphSet glyphs = rasterise(cut, options.faces);
    if (options.raster) {
      write_raster(*options.raster / (std::string(cut.file) + ".txt"), cut, glyphs);
    }
    const fs::path touch_up_path = options.glyphs / (std::string(cut.file) + ".txt");
    const GlyphBlocks touch_ups = read_glyph_file(touch_up_path, cut.width, cut.height);
    apply_touch_ups(glyphs, touch_ups);
    check_ink(cut, glyphs);
    write_text(options.out / (std::string(cut.file) + ".cpp"),
               table_source(cut, glyphs, static_cast<int>(touch_ups.size())));
    fonts.push_back(glyphs);
  }
  if (options.sheet) {
    std::vector<SheetFont> sheets;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      // Pointers into fonts are taken only now that it no longer grows, as push_back could move
      // its elements. The index pairs each set with its cut, because fonts was filled in the order
      // of kFontCuts.
      sheets.push_back({&kFontCuts[i], &fonts[i]});
    }
    write_glyph_sheet(*options.sheet, sheets);
  }
}

}  // namespace

int main(int argc, char** argv) {
  epdfile::start_tool();
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return epdfile::exit_status(0, "fontgen");
  }
  Options options;
  if (const std::string problem = parse_options(argc, argv, options); !problem.empty()) {
    std::cerr << "fontgen: " << problem << " (see --help)\n";
    // Status 2 marks a wrong command line, found before any output is written; a run that fails
    // later ends with 1.
    return 2;
  }
  try {
    run(options);
  } catch (const std::exception& error) {
    std::cerr << "fontgen: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
