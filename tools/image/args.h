// What the picture tools' command lines share: options read as "--opt VALUE" or
// "--opt=VALUE", and the names of the dithers. A fault is an ImageError that says what
// was wrong.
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

struct DitherName {
  const char* name;
  Dither dither;
};

inline constexpr DitherName kDitherNames[] = {{"none", Dither::kNone},
                                              {"floyd", Dither::kFloydSteinberg},
                                              {"atkinson", Dither::kAtkinson},
                                              {"floyd-lab", Dither::kFloydSteinbergLab}};

inline Dither parse_dither(const std::string& value) {
  std::string names;
  for (const DitherName& d : kDitherNames) {
    if (value == d.name) {
      return d.dither;
    }
    const bool last = &d == &kDitherNames[std::size(kDitherNames) - 1];
    names += names.empty() ? "" : last ? " or " : ", ";
    names += d.name;
  }
  throw ImageError("--dither takes " + names + ", not '" + value + "'");
}

}  // namespace epdimg
