/*
 * Turns the command line into one conversion and maps its outcome to an exit status. run() parses
 * the arguments into an Options, asks path_clash() whether an output would land on the input or on
 * the other output, and has convert() build the output files in memory. The files go to
 * write_outputs() after the whole conversion has succeeded, so a fault while reading or converting
 * comes before any writing. Options is filled by parse() and read-only from then on; the later
 * steps rely on the combinations parse() has ruled out. Faults travel as exceptions up to run(),
 * which prints them.
 */
#include "tools/image/cli.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>

#include "files/path_clash.h"
#include "files/printable.h"
#include "tools/image/args.h"
#include "tools/image/image.h"

namespace epdimg {
namespace {

// A template, not the final text: usage() puts kFramingUsage in place of {framing} and passes the
// result through panel_text() for the other names in braces. {framing} has to stay in it, since
// usage() replaces at whatever find() returns and std::string::replace throws when that is npos.
constexpr const char* kUsage = R"(Usage: epd-image [options] [--] INPUT -o OUTPUT

Converts a picture into a picture for the {portrait} white/black/red panel: two plane bitmaps
(black and red) of {rows} rows of {row_bytes} bytes, or, with --glyph, window pictures for the clock.

Options:
  -o, --output FILE     where to write (required), - for standard output; a file is
                        written whole or not at all
  --format c|raw|png    c: C source with the tables, which compiles as C and as C++;
                        raw: the black plane then the red plane, {planes_bytes} bytes; png:
                        a preview of what the panel shows. Without it the format follows
                        FILE's name: .png png, .bin or .raw raw, anything else C source;
                        a picture format epd-image does not write (x.jpg) is refused
  --dither none|floyd|atkinson|floyd-lab
                        none: every pixel takes the nearest panel colour (default);
                        floyd: Floyd-Steinberg error diffusion; atkinson: Atkinson's;
                        floyd-lab: Floyd-Steinberg in CIELAB, as earlier versions did
{framing}  --name-black NAME     name of the black table in C output (default image_black)
  --name-red NAME       name of the red table in C output (default image_red)
  --glyph WIDTHxHEIGHT  write window pictures of glyphs WIDTH by HEIGHT landscape pixels
                        (such as 32x64) instead of planes
  --name NAME           name of the glyph table in C output (default glyphs)
  --header FILE         also write a header declaring the tables, for C and C++; the
                        source includes it (by its path from the source's folder)
  --include HEADER      put #include "HEADER" at the top of C output instead
  -h, --help            show this text

Pictures. INPUT is a PNG (any colour type, bit depth and interlace), a JPEG (turned as
its EXIF orientation says) or a binary PNM (P4, P5, P6), told by its first bytes, never by
its name; - reads standard input. It is {landscape} (landscape) or {portrait} (portrait),
or any size with --fit or --fill; transparency is laid on white. Colours are sRGB unless a
PNG says otherwise. Pictures of any size are read a row at a time: epd-image takes at most
about {memory} MB, whatever the picture (up to {max_pixels} million pixels, 65535 a side).

The panel is seen in landscape, {landscape}: landscape pixel (x, y) lies x from the left
edge (0-{last_x}) and y from the top (0-{last_y}). A portrait picture is that view turned
a quarter clockwise: portrait pixel (px, py) is landscape (py, {last_y} - px). In the
bytes of the planes (C and raw output), landscape x is plane row x and landscape y is bit
y of the row: byte 0 holds y 0-7, the most significant bit the lowest y; a 0 bit is black
in the black plane and red in the red plane; the six bits after y {last_y} are 1. No pixel
is ever both black and red. The preview is {landscape}, in the panel's colours (white
{white}, black {black}, red {red}).

Colours. The nearest panel colour is the nearest in CIELAB, so greys become black or
white, never red. Dithering mixes the inks as their light mixes on its way to the eye:
each colour takes the mix of inks nearest to it in CIELAB, and a grey that reflects half
the light (sRGB 188) dithers to half black, the sRGB middle grey 128 to about four
fifths black. Only colours of a red hue (reds, pinks, oranges, crimsons) take red ink;
greys, blues, greens and yellows never do. floyd-lab spreads the error in CIELAB instead,
which makes the pictures of earlier versions again byte for byte.

Glyphs. --glyph WIDTHxHEIGHT reads a strip of glyphs side by side in the landscape view,
each WIDTH wide and HEIGHT tall (for 32x64 a picture 64 high and 32, 64, ... wide, such as
320 x 64 for ten digits). In the bytes, each glyph is WIDTH rows of HEIGHT/8 bytes, glyph
after glyph: row i holds the glyph's x offset i, byte 0 of a row its y offsets 0-7, most
significant bit first, 1 white, 0 black. The windows show black and white only: pixels
that come out red print black. raw writes the bytes; png a black and white preview of the
strip.

A picture whose pixels all come out one ink although it has more than one colour is
written, with a warning on stderr: try --dither floyd.

Exit status: 0 when the output is written, 1 on any fault (told in one line on stderr).
)";

enum class Format { kSource, kRaw, kPng };

// An empty string or optional means "not given": no format leaves the choice to the output's name,
// no glyph means planes, and an empty header means that no second file is written. When an option
// is repeated, its later value overwrites the earlier one, except that --fit and --fill together
// are refused.
struct Options {
  bool help = false;
  std::string input;
  std::string output;
  std::optional<Format> format;
  Dither dither = Dither::kNone;
  FramingOptions framing;
  std::optional<GlyphShape> glyph;
  std::string name_black = "image_black";
  std::string name_red = "image_red";
  std::string name_glyphs = "glyphs";
  std::string include;
  std::string header;
};

// The match is exact and case-sensitive: "png" is taken, "PNG" is a fault, unlike the file
// extensions, which known_extension() lowers first.
Format parse_format(const std::string& value) {
  if (value == "c") {
    return Format::kSource;
  }
  if (value == "raw") {
    return Format::kRaw;
  }
  if (value == "png") {
    return Format::kPng;
  }
  throw ImageError("--format takes c, raw or png, not '" + value + "'");
}

// Checks a table name before it reaches the C source. `option` is the option being read, so one
// check serves --name, --name-black and --name-red and the message names the right one.
std::string identifier(const std::string& option, const std::string& value) {
  if (!is_identifier(value)) {
    throw ImageError(option + " takes a C identifier, not '" + value + "'");
  }
  return value;
}

// The value ends up between the quotes of an #include line, where a quote would end the name early
// and a newline would break the line. An empty value passes, and then counts as no --include at
// all.
std::string header_name(const std::string& value) {
  for (char c : value) {
    // The cast matters where char is signed: without it the bytes of a UTF-8 name, 0x80 and up,
    // would be negative, fall below 0x20 and be refused.
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      throw ImageError("--include takes a plain header path, not '" + value + "'");
    }
  }
  return value;
}

struct Extension {
  const char* name;
  std::optional<Format> format;  // none: a picture format epd-image does not write
};

// Names are in lower case with their dot, as known_extension() compares them. An entry with {} is
// refused by format_for(), whereas an extension missing from the table quietly means C source; a
// picture format left out here would therefore get C text under its name.
constexpr Extension kExtensions[] = {{".png", Format::kPng},
                                     {".bin", Format::kRaw},
                                     {".raw", Format::kRaw},
                                     {".c", Format::kSource},
                                     {".cc", Format::kSource},
                                     {".cpp", Format::kSource},
                                     {".cxx", Format::kSource},
                                     {".h", Format::kSource},
                                     {".hpp", Format::kSource},
                                     {".inc", Format::kSource},
                                     {".jpg", {}},
                                     {".jpeg", {}},
                                     {".gif", {}},
                                     {".bmp", {}},
                                     {".webp", {}},
                                     {".tif", {}},
                                     {".tiff", {}},
                                     {".pbm", {}},
                                     {".pgm", {}},
                                     {".ppm", {}},
                                     {".pnm", {}},
                                     {".heic", {}},
                                     {".avif", {}}};

// The result points into kExtensions, so it stays valid for the whole run; nullptr means an
// unknown extension or none. Only the last extension counts: "a.png.c" gives ".c". A file named
// just ".png" has no extension by std::filesystem's rules.
const Extension* known_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char
  // parameter.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Extension& e : kExtensions) {
    if (ext == e.name) {
      return &e;
    }
  }
  return nullptr;
}

// The format asked for, or else the one the output's name says; throws ImageError for a
// name that says a picture format epd-image does not write.
Format format_for(const Options& options) {
  // An explicit --format wins before the name is looked at, so "-o x.jpg --format png" is
  // accepted.
  if (options.format) {
    return *options.format;
  }
  // Standard output has no name to go by, so it takes the C source default unless --format is
  // given.
  const Extension* ext = options.output == "-" ? nullptr : known_extension(options.output);
  if (ext && !ext->format) {
    // Skips the dot, then raises the case for the message: ".jpg" becomes "JPG".
    std::string format = ext->name + 1;
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    throw ImageError(options.output + ": epd-image writes C source, raw planes or a PNG " +
                     "preview, not " + format + " (name it .c, .bin or .png, or give --format)");
  }
  return ext ? *ext->format : Format::kSource;
}

// An empty string stands for "no input yet", so an empty argument leaves the input unset and
// parse() reports it as missing.
void take_input(Options& options, const std::string& arg) {
  if (!options.input.empty()) {
    throw ImageError("more than one input file: " + options.input + ", " + arg);
  }
  options.input = arg;
}

// Returns false for an argument that is not an option.
bool take_option(Options& options, ArgReader& reader) {
  // The reference stays good through the calls of value() below: value() moves the reader's index
  // but leaves the name alone, which only next() changes. The framing branch has an empty body
  // because take_framing_option() has already stored the option by the time it returns true.
  const std::string& name = reader.name();
  if (name == "-h" || name == "--help") {
    reader.no_value();
    options.help = true;
  } else if (name == "-o" || name == "--output") {
    options.output = reader.value();
  } else if (name == "--format") {
    options.format = parse_format(reader.value());
  } else if (name == "--dither") {
    options.dither = parse_dither(reader.value());
  } else if (take_framing_option(reader, options.framing)) {
  } else if (name == "--glyph") {
    options.glyph = parse_glyph_shape(reader.value());
  } else if (name == "--name-black") {
    options.name_black = identifier(name, reader.value());
  } else if (name == "--name-red") {
    options.name_red = identifier(name, reader.value());
  } else if (name == "--name") {
    options.name_glyphs = identifier(name, reader.value());
  } else if (name == "--include") {
    options.include = header_name(reader.value());
  } else if (name == "--header") {
    options.header = reader.value();
  } else if (name.size() > 1 && name[0] == '-') {
    // A lone "-" has size 1 and falls through to the last branch, so it is taken as the input,
    // meaning standard input.
    throw ImageError("unknown option '" + name + "' (see --help)");
  } else {
    return false;
  }
  return true;
}

// Reads the arguments, then checks how they go together. The cross-checks wait until the loop is
// done because options may come in any order: --gravity may stand before the --fit it needs.
Options parse(const std::vector<std::string>& args) {
  Options options;
  ArgReader reader(args);
  bool options_ended = false;
  while (reader.next()) {
    if (!options_ended && reader.raw() == "--") {
      // Only the first "--" ends the options; a second one is taken as an input name.
      options_ended = true;
    } else if (options_ended || !take_option(options, reader)) {
      // raw() rather than name(): after "--", an input called "--a=b" must keep its "=b", which
      // name() has cut off.
      take_input(options, reader.raw());
    }
  }
  // Help needs no input or output, so it returns before the checks on them. A fault met in the
  // loop, such as an unknown option beside --help, has still thrown by here.
  if (options.help) {
    return options;
  }
  if (options.input.empty()) {
    throw ImageError("no input file (see --help)");
  }
  if (options.output.empty()) {
    throw ImageError("no output file: give -o FILE");
  }
  // `first` is set by whichever framing option came first, even one that changes nothing such as
  // "--rotate 0", so that too is refused with --glyph.
  if (options.glyph && !options.framing.first.empty()) {
    throw ImageError(options.framing.first +
                     " does not apply to --glyph: glyph strips are taken at their size");
  }
  check_framing(options.framing);
  // Called for its exception alone: an output name such as x.jpg is refused here, before the input
  // is read. Later calls with the same options cannot throw.
  format_for(options);
  // Both tables go into one C source, where equal names would collide. The test also catches one
  // option set to the other's default, such as --name-black image_red.
  if (options.name_black == options.name_red) {
    throw ImageError("--name-black and --name-red must differ");
  }
  if (!options.header.empty() && format_for(options) != Format::kSource) {
    throw ImageError("--header goes with C output (--format c), not with raw or png");
  }
  // "-" is refused because the source has to include the header by a path. A path ending in a
  // slash, such as "inc/", has an empty filename and is refused as well.
  if (options.header == "-" ||
      (!options.header.empty() && std::filesystem::path(options.header).filename().empty())) {
    throw ImageError("--header takes a file name, not '" + options.header + "'");
  }
  // The output is known to be non-empty, so this cannot fire when no header was given. It compares
  // spelling only: "a.c" and "./a.c" pass here and are left to path_clash().
  if (options.header == options.output) {
    throw ImageError("--header and -o name the same file");
  }
  return options;
}

std::vector<std::uint8_t> as_bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The input as messages and the C source's heading name it.
std::string input_name(const Options& options) {
  return options.input == "-" ? "standard input" : options.input;
}

// Drops the folders, so the generated text does not depend on where the picture lies: "pics/a.png"
// gives "a.png".
std::string source_name(const Options& options) {
  return options.input == "-" ? input_name(options)
                              : std::filesystem::path(options.input).filename().string();
}

// What the C source includes: the header given, or the one written beside it.
std::string source_include(const Options& options) {
  // An explicit --include wins over the path worked out from --header. With neither given this
  // returns the empty string.
  if (!options.include.empty() || options.header.empty()) {
    return options.include;
  }
  // Both paths are made absolute first, since lexically_relative() gives an empty path when one is
  // absolute and the other relative. For -o gen/src/a.c and --header gen/inc/a.h the result is
  // "../inc/a.h". The work is on the text of the paths, without resolving symbolic links. With -o
  // - the parent is the current folder.
  const auto absolute = [](const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal();
  };
  // The derived path goes through the same check as --include, since a folder name may hold a
  // quote too.
  return header_name(
      absolute(options.header).lexically_relative(absolute(options.output).parent_path()).string());
}

// The output file, and the header beside it when one is asked for.
std::vector<Output> source_outputs(const Options& options, const std::vector<Table>& tables) {
  const std::string from = source_name(options);
  std::vector<Output> files = {
      {options.output, as_bytes(c_source(tables, from, source_include(options)))}};
  if (!options.header.empty()) {
    const std::string file_name = std::filesystem::path(options.header).filename().string();
    files.push_back({options.header, as_bytes(c_header(tables, from, file_name))});
  }
  return files;
}

// What a conversion yields, still in memory: nothing is on disk until run() passes `files` to
// write_outputs().
struct Conversion {
  std::vector<Output> files;
  std::string warning;  // empty, or one line for the user
};

// Path without --glyph: read and frame the picture, choose an ink for each pixel, pack the inks
// into two planes, then wrap the planes in the chosen format.
Conversion picture_output(const Options& options) {
  const PanelPicture picture = read_panel_picture(options.input, options.framing.framing);
  const InkImage inks = panel_inks(picture, options.dither);
  Conversion result{{}, single_ink_warning(picture.one_colour, inks, options.dither)};
  const Planes planes = to_planes(inks);
  switch (format_for(options)) {
    case Format::kRaw: {
      // The inner copy returns the position just past the black plane, where the outer one starts
      // the red. The buffer is sized for both beforehand, as std::copy does not grow it.
      std::vector<std::uint8_t> bytes(planes.black.size() + planes.red.size());
      std::copy(planes.red.begin(), planes.red.end(),
                std::copy(planes.black.begin(), planes.black.end(), bytes.begin()));
      result.files = {{options.output, bytes}};
      return result;
    }
    case Format::kPng:
      // The preview is rebuilt from the packed planes rather than taken from `inks`, so it shows
      // what the output bytes hold.
      result.files = {{options.output, encode_png(from_planes(planes))}};
      return result;
    case Format::kSource:
      break;
  }
  const std::vector<Table> tables = {
      {options.name_black,
       panel_text("Black plane: {rows} rows of {row_bytes} bytes, a 0 bit is black."),
       {planes.black.begin(), planes.black.end()}},
      {options.name_red,
       panel_text("Red plane: {rows} rows of {row_bytes} bytes, a 0 bit is red."),
       {planes.red.begin(), planes.red.end()}}};
  result.files = source_outputs(options, tables);
  return result;
}

// Path with --glyph; convert() calls it only when options.glyph is set, which the dereference
// below relies on. Framing options play no part, as parse() has refused them.
Conversion glyph_output(const Options& options) {
  const GlyphShape shape = *options.glyph;
  // The shape check is handed to read_picture() as a callback because the strip's width and height
  // come from the file itself.
  const LinearImage image = read_picture(
      options.input, [shape](int width, int height) { check_glyph_strip(width, height, shape); });
  const InkImage inks = map_inks(image, options.dither);
  Conversion result{{}, single_ink_warning(image, inks, options.dither)};
  const std::vector<std::uint8_t> bytes = to_glyphs(inks, shape);
  switch (format_for(options)) {
    case Format::kRaw:
      result.files = {{options.output, bytes}};
      return result;
    case Format::kPng:
      result.files = {{options.output, encode_png(from_glyphs(bytes, shape))}};
      return result;
    case Format::kSource:
      break;
  }
  // For 32x64 a glyph is 32 rows of 64 / 8 = 8 bytes, 256 in all, so a 320 x 64 strip gives 2560
  // bytes and a count of 10.
  const std::size_t count = bytes.size() / static_cast<std::size_t>(shape.bytes());
  const std::string form = std::to_string(shape.rows) + " rows of " +
                           std::to_string(shape.columns / 8) + " bytes, a 0 bit is black";
  const std::string comment = count == 1 ? "One glyph of " + form + "."
                                         : std::to_string(count) + " glyphs of " + form +
                                               "; glyph n begins at byte n * " +
                                               std::to_string(shape.bytes()) + ".";
  result.files = source_outputs(options, {{options.name_glyphs, comment, bytes}});
  return result;
}

// The sentence naming two paths that are one file (an output on the picture, the source on
// its header), or "".
std::string path_clash(const Options& options) {
  // The input is added first and its result ignored, as there is nothing yet for it to clash with.
  // Each output is then held against the paths added before it, so the header is compared with
  // both the input and the source, and the first clash found is the one reported.
  epdfile::RunPaths paths;
  paths.add("the picture " + epdfile::printable(options.input), options.input,
            epdfile::PathUse::kRead);
  const std::pair<const char*, const std::string*> outputs[] = {{"-o", &options.output},
                                                                {"--header", &options.header}};
  for (const auto& [option, path] : outputs) {
    const std::string name = std::string(option) + " " + epdfile::printable(*path);
    // Without --header its path is empty and must not be added as a file.
    if (path->empty()) {
      continue;
    }
    if (const epdfile::Clash clash = paths.add(name, *path, epdfile::PathUse::kWrite)) {
      return clash.sentence(name);
    }
  }
  return "";
}

// Faults in a file are told with its name in front.
Conversion convert(const Options& options) {
  // Only ImageError gets the input's name in front; other exceptions, such as a failed allocation,
  // reach run() unchanged.
  try {
    return options.glyph ? glyph_output(options) : picture_output(options);
  } catch (const ImageError& e) {
    throw ImageError(input_name(options) + ": " + e.what());
  }
}

std::string usage() {
  std::string text = kUsage;
  const std::string framing = "{framing}";
  // Comes before panel_text() because the inserted text has {landscape} and {portrait} of its own
  // to be filled in.
  text.replace(text.find(framing), framing.size(), kFramingUsage);
  return panel_text(text);
}

}  // namespace

constexpr int kStatusPathClash = 2;

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Options options = parse(args);
    if (options.help) {
      out << usage();
      return 0;
    }
    // Stands before convert() and write_outputs(), so a clash is reported while the files are
    // still untouched.
    if (const std::string clash = path_clash(options); !clash.empty()) {
      err << "epd-image: " << clash << "\n";
      return kStatusPathClash;
    }
    const Conversion conversion = convert(options);
    write_outputs(conversion.files);
    // Printed once the files are written, and the status stays 0: a picture that comes out in one
    // ink is still a valid result.
    if (!conversion.warning.empty()) {
      err << "epd-image: warning: " << input_name(options) << ": " << conversion.warning << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    // Catches std::exception, not just ImageError, so errors from std::filesystem or the allocator
    // also end as a message and status 1 rather than leaving run().
    err << "epd-image: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace epdimg
