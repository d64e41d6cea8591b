// What the picture tools' command lines share: options read as "--opt VALUE" or
// "--opt=VALUE", the names of the dithers, and the framing options. A fault is an ImageError that
// says what was wrong.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/image/image.h"

namespace epdimg {

// Walks the arguments one at a time.
class ArgReader {
 public:
  explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

  bool next() {
    if (index_ >= args_.size()) {
      return false;
    }
    raw_ = args_[index_++];
    name_ = raw_;
    inline_value_.reset();
    const std::size_t eq = raw_.find('=');
    if (raw_.starts_with("--") && eq != std::string::npos) {
      inline_value_ = raw_.substr(eq + 1);
      name_.resize(eq);
    }
    return true;
  }
  // The argument as given, and its option name without any "=VALUE".
  const std::string& raw() const { return raw_; }
  const std::string& name() const { return name_; }
  // The option's value: after its "=", or the next argument.
  std::string value() {
    if (inline_value_) {
      return *inline_value_;
    }
    if (index_ >= args_.size()) {
      throw ImageError(name_ + " needs a value (see --help)");
    }
    return args_[index_++];
  }
  void no_value() const {
    if (inline_value_) {
      throw ImageError(name_ + " takes no value (see --help)");
    }
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t index_ = 0;
  std::string raw_;
  std::string name_;
  std::optional<std::string> inline_value_;
};

// A value of an option by its name on the command line.
template <typename T>
struct Named {
  const char* name;
  T value;
};

// The value named `text` for `option`; else ImageError listing the names.
template <typename T, std::size_t N>
T parse_named(const char* option, const std::string& text, const Named<T> (&names)[N]) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (text == names[i].name) {
      return names[i].value;
    }
    list += i == 0 ? "" : i + 1 == N ? " or " : ", ";
    list += names[i].name;
  }
  throw ImageError(std::string(option) + " takes " + list + ", not '" + text + "'");
}

inline constexpr Named<Dither> kDitherNames[] = {{"none", Dither::kNone},
                                                 {"floyd", Dither::kFloydSteinberg},
                                                 {"atkinson", Dither::kAtkinson},
                                                 {"floyd-lab", Dither::kFloydSteinbergLab}};

inline Dither parse_dither(const std::string& value) {
  return parse_named("--dither", value, kDitherNames);
}

inline constexpr Named<Gravity> kGravityNames[] = {
    {"center", Gravity::kCenter},       {"north", Gravity::kNorth},
    {"northeast", Gravity::kNorthEast}, {"east", Gravity::kEast},
    {"southeast", Gravity::kSouthEast}, {"south", Gravity::kSouth},
    {"southwest", Gravity::kSouthWest}, {"west", Gravity::kWest},
    {"northwest", Gravity::kNorthWest}};

inline constexpr Named<int> kRotations[] = {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}};

inline constexpr Named<Ink> kBackgrounds[] = {
    {"white", Ink::kWhite}, {"black", Ink::kBlack}, {"red", Ink::kRed}};

// The framing options of both tools, as their --help lists them.
inline constexpr const char* kFramingUsage =
    R"(  --fit                 scale a picture of any other size to lie whole within {landscape}
                        (wide pictures) or {portrait} (tall ones), keeping its shape
  --fill                scale it to cover the panel instead, cutting off what overflows
  --gravity SIDE        where a fitted picture lies, or which part of a filled one is
                        kept: center (default), north, northeast, east, southeast,
                        south, southwest, west or northwest
  --rotate DEGREES      turn the picture clockwise first: 90, 180 or 270 (a JPEG is
                        first turned as its EXIF orientation says)
  --background COLOUR   the margins of --fit: white (default), black or red
)";

// How the options framed the picture, and which were given.
struct FramingOptions {
  Framing framing;
  bool gravity = false;
  bool background = false;
  std::string first;  // the first framing option given, for messages
};

// Takes a framing option; false for any other argument.
inline bool take_framing_option(ArgReader& reader, FramingOptions& options) {
  const std::string& name = reader.name();
  Framing& f = options.framing;
  if (name == "--fit" || name == "--fill") {
    reader.no_value();
    const Scaling scaling = name == "--fit" ? Scaling::kFit : Scaling::kFill;
    if (f.scaling != Scaling::kNone && f.scaling != scaling) {
      throw ImageError("--fit and --fill exclude each other: give one");
    }
    f.scaling = scaling;
  } else if (name == "--gravity") {
    f.gravity = parse_named("--gravity", reader.value(), kGravityNames);
    options.gravity = true;
  } else if (name == "--rotate") {
    f.rotate = parse_named("--rotate", reader.value(), kRotations);
  } else if (name == "--background") {
    f.background = parse_named("--background", reader.value(), kBackgrounds);
    options.background = true;
  } else {
    return false;
  }
  if (options.first.empty()) {
    options.first = name;
  }
  return true;
}

// Throws ImageError for options that would have no effect.
inline void check_framing(const FramingOptions& options) {
  if (options.gravity && options.framing.scaling == Scaling::kNone) {
    throw ImageError("--gravity goes with --fit or --fill");
  }
  if (options.background && options.framing.scaling != Scaling::kFit) {
    throw ImageError("--background colours the margins of --fit");
  }
}

}  // namespace epdimg
