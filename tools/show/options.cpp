// The epd-show command line.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "tools/image/args.h"
#include "tools/show/show.h"

namespace epdshow {
namespace {

using epdimg::ImageError;

// Turns the argument list into an Options value and writes the help text. parse() walks the
// arguments and offers each to take_option(), which passes the ones it does not know to
// take_update_option(); what neither takes is the picture. Values are judged as they are read, but
// combinations wait for check(), once the whole line is known, so the order of options does not
// matter. A fault is thrown as ImageError, which run() prints as one line before the board is
// touched. The names in braces are placeholders that usage() fills, so a new one needs a value
// there.
constexpr const char* kUsage = R"(Usage: epd-show [options] [--] PICTURE

Puts a picture on the panel, then puts the panel into deep sleep.

Options:
{framing}  --dither none|floyd|atkinson|floyd-lab
                        none: every pixel takes the nearest panel colour (default);
                        floyd, atkinson, floyd-lab: error diffusion, as epd-image's
  --fast                the fast initialisation and the fast refresh: quicker, but it
                        lays no base map for a later --window
  --window X,Y          a partial refresh: the picture, of any size that fits, goes at
                        landscape pixel (X, Y) over what the panel shows (see Windows)
  --timeout SECONDS     give up when the run takes longer, with a hint about the busy
                        line (default {timeout}; fractions allowed)
  --update              show the picture by the refresh policy: nothing when the panel
                        shows it already, a partial refresh of what changed, or a full
                        one where a rule asks for it (see Updates)
  --state FILE          where --update keeps what the panel shows (default
                        $XDG_STATE_HOME/epd-show/panel.state, else
                        ~/.local/state/epd-show/panel.state)
  --policy-full-every N         a full refresh after N partial ones ({full_every}; 0 never)
  --policy-full-after TIME      ... once TIME has passed since the last ({full_after}; 0 never)
  --policy-full-above PERCENT   ... when more of the panel changed ({full_above}; 100 never)
  --policy-min-interval TIME    no full refresh sooner than TIME after the last one
                                ({min_interval}); TIMEs are seconds, or 90s, 3min, 24h, 2d
  -h, --help            show this text

Pictures are what epd-image takes: PNG, JPEG (turned as its EXIF orientation says) or
binary PNM, told by their first bytes; - reads standard input. They are {landscape}
(landscape) or {portrait} (portrait), or any size with --fit or --fill; transparency is laid
on white. A picture of any size is read a row at a time, in at most about {memory} MB. The
panel shows what `epd-image --format png` previews of the same picture with the same
options. A whole picture goes in with
the full initialisation and the base-map refresh, which also leaves it in the panel as
the previous picture that partial refreshes compare against.

Windows. --window X,Y puts a picture of W x H pixels at landscape x X to X+W-1 and
y Y to Y+H-1 (x from the left edge, y from the top), with the full initialisation and
one partial refresh. The panel's controller takes its {height}-pixel axis (landscape y)
in whole bytes, and full pictures lie {padding} pixels into it, so Y and Y+H must both be
byte boundaries:
  {edges}
X and W are free within x 0 to {last_x}. A partial refresh drives the black ink alone,
and only the pixels that differ from the panel's previous picture: a window's black
pixels turn black (its red ones print black), its white ones turn black pixels white,
and red stays red. So the panel must hold a previous picture: show a whole picture
without --fast first (deep sleep keeps it). The window then becomes part of it, so
windows can follow windows.

Updates. --update compares the picture with what the panel shows, as its state file
says, and sends nothing when nothing changed; a partial refresh of windows over the
changed pixels when only black and white changed; a full refresh when red changed,
when more than --policy-full-above of the panel changed, after --policy-full-every
partial refreshes or --policy-full-after since the last full one, and when the state
file is missing, refused, or older than the panel's last power-up. A full refresh
sooner than --policy-min-interval after the last is merged with a later update: a
partial refresh where that shows the picture, else nothing is sent and the next
--update shows it. One line on stdout says what was done and why.

Exit status: 0 shown (or, with --update, nothing needed or deferred); 1 a fault in the
options, the picture or the window; 2 the board set-up failed; 4 --update's state file
could not be written; 124 the run took longer than --timeout. Every fault is one line
on stderr.
)";

// True only when the whole text is one number that fits an int. from_chars skips no spaces and
// takes no plus sign, so " 20", "+20", "20x" and an empty text all fail. A minus sign is accepted,
// which leaves negative numbers for the caller to refuse.
bool parse_int(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first comma: "20,10" gives x 20 and y 10, while "20,10,5" fails because its second
// part, "10,5", is not one number. Only the form is judged here; the fit on the panel depends on
// the picture's size and is left to panel_window(), once the picture has been read.
WindowPlace parse_window(const std::string& value) {
  const std::size_t comma = value.find(',');
  WindowPlace place;
  // The missing comma is tested first, since the substr calls after it rely on a real position. A
  // comma at the very end is fine: the second part is then empty and parse_int refuses it.
  if (comma == std::string::npos || !parse_int(std::string_view(value).substr(0, comma), place.x) ||
      !parse_int(std::string_view(value).substr(comma + 1), place.y) || place.x < 0 ||
      place.y < 0) {
    throw ImageError("--window takes X,Y, two whole numbers from 0 (such as 20,10), not '" + value +
                     "'");
  }
  return place;
}

std::chrono::milliseconds parse_timeout(const std::string& value) {
  constexpr double kLongest = 24 * 60 * 60;  // a day
  double seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // Written as !(seconds > 0) so that "nan", which from_chars accepts, is refused too; a plain
  // seconds <= 0 would let it through. "inf" is caught by the upper limit.
  if (error != std::errc() || end != value.data() + value.size() || !(seconds > 0) ||
      seconds > kLongest) {
    throw ImageError("--timeout takes a number of seconds above 0, up to a day, not '" + value +
                     "'");
  }
  // Rounds to whole milliseconds but never down to none: 1.5 becomes 1500, and 0.0001, which would
  // round to 0, becomes 1.
  return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

// A whole number from 0 to `most`.
std::uint32_t parse_count(const std::string& name, const std::string& value, std::uint32_t most) {
  std::uint32_t n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  // An unsigned from_chars takes no minus sign, so "-1" is an error and does not wrap to a huge
  // count. A number too large for 32 bits is an error as well, before the limit is compared.
  if (error != std::errc() || end != value.data() + value.size() || n > most) {
    throw ImageError(name + " takes a whole number from 0 to " + std::to_string(most) + ", not '" +
                     value + "'");
  }
  return n;
}

// Seconds, or a whole number of seconds, minutes, hours or days: "90", "90s", "3min", "24h".
std::uint32_t parse_duration(const std::string& name, const std::string& value) {
  // The empty unit must stay last: every text ends with it, so placed earlier it would claim "90s"
  // and fail on the letter. The named units end in different letters, so at most one of them
  // matches.
  constexpr std::pair<const char*, std::uint64_t> kUnits[] = {
      {"min", 60}, {"s", 1}, {"h", 3600}, {"d", 86400}, {"", 1}};
  // 316,224,000 seconds, which fits the 32-bit result, so the cast below loses nothing.
  constexpr std::uint64_t kMost = 10ull * 366 * 86400;  // ten years
  for (const auto& [unit, seconds] : kUnits) {
    const std::string_view text(value);
    if (!text.ends_with(unit)) {
      continue;
    }
    // What stands before the unit must be a whole number by itself: "3min" leaves "3", while
    // "1.5h" leaves "1.5" and is refused, as is a bare "h".
    const std::string_view number = text.substr(0, text.size() - std::string_view(unit).size());
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The limit is divided rather than the number multiplied, so a huge n cannot overflow before
    // it is compared. For days the bound is 316,224,000 / 86,400 = 3660, so "3660d" passes and
    // "3661d" does not.
    if (error == std::errc() && end == number.data() + number.size() && !number.empty() &&
        n <= kMost / seconds) {
      return static_cast<std::uint32_t>(n * seconds);
    }
    // A matching suffix settles the unit; a bad number before it goes straight to the error.
    break;
  }
  throw ImageError(name + " takes a time such as 90, 90s, 3min, 24h or 2d, up to ten years, not '" +
                   value + "'");
}

// The options that go with --update alone; false for another.
bool take_update_option(Options& options, epdimg::ArgReader& values) {
  const std::string& name = values.name();
  if (name == "--state") {
    options.state = values.value();
    // Refused here because run() reads an empty state as "not given" and would quietly use the
    // default path instead.
    if (options.state.empty()) {
      throw ImageError("--state takes a file name");
    }
  } else if (name == "--policy-full-every") {
    options.policy.full_every = parse_count(name, values.value(), 1'000'000);
  } else if (name == "--policy-full-after") {
    options.policy.full_after_s = parse_duration(name, values.value());
  } else if (name == "--policy-full-above") {
    options.policy.full_above_percent = parse_count(name, values.value(), 100);
  } else if (name == "--policy-min-interval") {
    options.policy.min_full_interval_s = parse_duration(name, values.value());
  } else {
    return false;
  }
  // Keeps the first such option for check() to name if --update never comes. It cannot be refused
  // on the spot, since --update may stand later on the line.
  if (options.update_option.empty()) {
    options.update_option = name;
  }
  return true;
}

// Returns false for an argument that is not an option.
bool take_option(Options& options, epdimg::ArgReader& values) {
  // The branches are tried in turn, and the test for an unknown option must come after those that
  // know one, or it would refuse them all. A lone - is too short for that test and returns false,
  // so it becomes the picture read from standard input.
  const std::string& name = values.name();
  if (name == "-h" || name == "--help") {
    values.no_value();
    options.help = true;
  } else if (epdimg::take_framing_option(values, options.framing)) {
  } else if (name == "--fast") {
    values.no_value();
    options.fast = true;
  } else if (name == "--dither") {
    options.dither = epdimg::parse_dither(values.value());
  } else if (name == "--window") {
    options.window = parse_window(values.value());
  } else if (name == "--timeout") {
    options.timeout = parse_timeout(values.value());
  } else if (name == "--update") {
    values.no_value();
    options.update = true;
  } else if (take_update_option(options, values)) {
    // --state and the --policy-... options, read there
  } else if (name.size() > 1 && name[0] == '-') {
    throw ImageError("unknown option '" + name + "' (see --help)");
  } else {
    return false;
  }
  return true;
}

// Throws for the first fault in the order below, so a line with several is told of one at a time.
// parse() calls it only when help was not asked for.
void check(const Options& options) {
  if (options.picture.empty()) {
    throw ImageError("no picture (see --help)");
  }
  const epdimg::Scaling scaling = options.framing.framing.scaling;
  // A window's size is the picture's own, so scaling is refused here, ahead of the general framing
  // checks.
  if (options.window && scaling != epdimg::Scaling::kNone) {
    throw ImageError(std::string(scaling == epdimg::Scaling::kFit ? "--fit" : "--fill") +
                     " does not apply to --window: a window is taken at its size");
  }
  epdimg::check_framing(options.framing);
  if (options.window && options.fast) {
    throw ImageError("--fast does not apply to --window: a window has its partial refresh");
  }
  if (options.update && options.window) {
    throw ImageError("--window does not apply to --update: the update finds its own windows");
  }
  if (options.update && options.fast) {
    throw ImageError(
        "--fast does not apply to --update: its partial refreshes need the base map that the "
        "full refresh lays");
  }
  // update_option is set only by an option that means nothing without --update, so a non-empty
  // name here is one that would have been ignored.
  if (!options.update && !options.update_option.empty()) {
    throw ImageError(options.update_option + " goes with --update");
  }
}

}  // namespace

Options parse(const std::vector<std::string>& args) {
  Options options;
  epdimg::ArgReader values(args);
  bool options_ended = false;
  while (values.next()) {
    // Only the first -- ends the options; a second one is taken as a picture's name.
    if (!options_ended && values.raw() == "--") {
      options_ended = true;
    } else if (options_ended || !take_option(options, values)) {
      // Once the options have ended, take_option() is no longer called, so in "-- -x.png" the
      // picture is "-x.png" and not an unknown option.
      if (!options.picture.empty()) {
        throw ImageError("more than one picture: " + options.picture + ", " + values.raw());
      }
      options.picture = values.raw();
    }
  }
  // Lets --help stand alone without a picture. Faults thrown while reading still win, so "--help
  // --bogus" is refused.
  if (!options.help) {
    check(options);
  }
  return options;
}

std::string usage() {
  std::string text = kUsage;
  const std::string framing = "{framing}";
  // Goes in before panel_text() runs, so that placeholders inside the framing text are filled
  // along with the rest. The name must be present in kUsage: replace() throws std::out_of_range
  // when find() gives npos.
  text.replace(text.find(framing), framing.size(), epdimg::kFramingUsage);
  text = epdimg::panel_text(text);
  // The defaults come from the constants themselves, so the help follows when one changes. The
  // divisions drop any remainder, so the text is exact only for an interval of whole hours or
  // whole minutes: 5400 seconds divided by 3600 would read "1h".
  const std::pair<std::string, std::string> facts[] = {
      {"{timeout}", std::to_string(kDefaultTimeout.count())},
      {"{height}", std::to_string(epdimg::kLandscapeHeight)},
      {"{padding}", std::to_string(EPD_ROW_PADDING)},
      {"{edges}", window_edge_list()},
      {"{full_every}", std::to_string(EPD_POLICY_FULL_EVERY)},
      {"{full_after}", std::to_string(EPD_POLICY_FULL_AFTER_S / 3600) + "h"},
      {"{full_above}", std::to_string(EPD_POLICY_FULL_ABOVE_PERCENT)},
      {"{min_interval}", std::to_string(EPD_POLICY_MIN_FULL_INTERVAL_S / 60) + "min"}};
  for (const auto& [name, value] : facts) {
    // Replaces each place a name occurs, not just the first. The search resumes where the value
    // was put in, so a value must not contain its own placeholder, or the loop would not end.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

}  // namespace epdshow
