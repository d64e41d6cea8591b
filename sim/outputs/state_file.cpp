/*
 * Saves the emulated panel between runs as a text record and reads it back. state_text() and
 * parse_state() mirror each other, with the same field names in the same order, and the helpers
 * before them turn registers and picture into bytes and lines and back. load_state() is the way in
 * and StateFile::finished() the way out. A change to one direction needs the matching change in
 * the other.
 */
#include "sim/outputs/state_file.h"

#include <array>
#include <cstdio>
#include <limits>

#include "files/output_file.h"
#include "files/record_file.h"

namespace epdsim {
namespace {

// What a pixel shows, one character each, a line for each row of the landscape view.
constexpr char kWhite = '.';
constexpr char kBlack = '#';
constexpr char kRed = 'r';
// The reader gets this as the set of characters a picture row may hold, so it must list the same
// three as the constants above.
constexpr const char* kColours = ".#r";

// The registers as bytes, in their order in the controller's commands; rows low byte first.
constexpr std::size_t kRegisterBytes = 20;

// Each register has a fixed place, which registers_of() reads back by index: y_start, for one,
// takes bytes 6 and 7. Moving or adding a register here without doing the same there would load
// values into the wrong registers.
std::array<std::uint8_t, kRegisterBytes> register_bytes(const Registers& r) {
  const auto low = [](std::uint16_t row) { return static_cast<std::uint8_t>(EPD_ROW_LOW(row)); };
  const auto high = [](std::uint16_t row) { return static_cast<std::uint8_t>(EPD_ROW_HIGH(row)); };
  return {r.driver_output[0], r.driver_output[1], r.driver_output[2],
          r.data_entry,       r.x_start,          r.x_end,
          low(r.y_start),     high(r.y_start),    low(r.y_end),
          high(r.y_end),      r.x_counter,        low(r.y_counter),
          high(r.y_counter),  r.border,           r.temperature_sensor,
          r.temperature[0],   r.temperature[1],   r.update_ram[0],
          r.update_ram[1],    r.update_control};
}

// The registers back, or nothing for values no command can set.
std::optional<Registers> registers_of(const std::array<std::uint8_t, kRegisterBytes>& b) {
  // Joins two bytes, the low one first: 27 01 in hexadecimal gives 0x0127, which is row 295.
  const auto row = [&](std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
  };
  Registers r{.driver_output = {b[0], b[1], b[2]},
              .data_entry = b[3],
              .x_start = b[4],
              .x_end = b[5],
              .y_start = row(6),
              .y_end = row(8),
              .x_counter = b[10],
              .y_counter = row(11),
              .border = b[13],
              .temperature_sensor = b[14],
              .temperature = {b[15], b[16]},
              .update_ram = {b[17], b[18]},
              .update_control = b[19]};
  // A bit outside the mask refuses the whole set instead of being cut off, since it shows that the
  // bytes are damaged. The registers not tested here are taken with whatever byte they hold.
  if ((r.data_entry & ~EPD_ENTRY_BITS) || (r.y_start & ~EPD_ROW_BITS) ||
      (r.y_end & ~EPD_ROW_BITS) || (r.y_counter & ~EPD_ROW_BITS)) {
    return std::nullopt;
  }
  return r;
}

std::vector<std::string> picture_lines(const Picture& picture) {
  std::vector<std::string> lines;
  for (int y = 0; y < kViewHeight; ++y) {
    std::string line(kViewWidth, kWhite);
    for (int x = 0; x < kViewWidth; ++x) {
      const Colour c = picture.at(x, y);
      line[static_cast<std::size_t>(x)] = c == Colour::kBlack ? kBlack
                                          : c == Colour::kRed ? kRed
                                                              : kWhite;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

Picture picture_of(const std::vector<std::string>& lines) {
  Picture picture;
  for (std::size_t y = 0; y < lines.size(); ++y) {
    // The bounds come from the lines themselves, so the lines must be no more and no longer than
    // the view allows; parse_state() hands the reader the view's height and width for that.
    for (std::size_t x = 0; x < lines[y].size(); ++x) {
      const char c = lines[y][x];
      picture.set(static_cast<int>(x), static_cast<int>(y),
                  c == kBlack ? Colour::kBlack
                  : c == kRed ? Colour::kRed
                              : Colour::kWhite);
    }
  }
  return picture;
}

}  // namespace

std::string state_text(const PanelState& state) {
  epdfile::RecordWriter w(kStateKind, kStateVersion);
  w.number("powered-since-ms", state.powered_since_ms);
  w.number("asleep", state.asleep);
  w.number("frames", static_cast<std::uint64_t>(state.frames));
  const auto registers = register_bytes(state.registers);
  w.bytes("registers", registers.data(), registers.size());
  w.number("update-control-set", state.update_control_set);
  w.hex_block("black", state.black.data(), state.black.size(), EPD_ROW_BYTES);
  w.hex_block("red", state.red.data(), state.red.size(), EPD_ROW_BYTES);
  w.text_block("shown", picture_lines(state.shown));
  return w.finish();
}

std::optional<PanelState> parse_state(std::string text, std::string& problem) {
  epdfile::RecordReader r(std::move(text), kStateKind, kStateVersion);
  PanelState state;
  state.powered_since_ms = r.number("powered-since-ms", std::numeric_limits<std::uint64_t>::max());
  state.asleep = r.number("asleep", 1) == 1;
  // The limit keeps the number within an int, so that the cast does not change it.
  state.frames = static_cast<int>(r.number("frames", std::numeric_limits<int>::max()));
  std::array<std::uint8_t, kRegisterBytes> registers{};
  r.bytes("registers", registers.data(), registers.size());
  // Decoded here but judged only after finish(), so that a damaged text is reported with the
  // reader's own reason and not as bad registers.
  const std::optional<Registers> decoded = registers_of(registers);
  state.update_control_set = r.number("update-control-set", 1) == 1;
  r.hex_block("black", state.black.data(), state.black.size(), EPD_ROW_BYTES);
  r.hex_block("red", state.red.data(), state.red.size(), EPD_ROW_BYTES);
  state.shown = picture_of(r.text_block("shown", kViewHeight, kViewWidth, kColours));
  // The reads above are not checked one by one: a problem in them is asked for here, once. Until
  // this has passed, the values in state must not be used.
  if (!r.finish()) {
    problem = r.problem();
    return std::nullopt;
  }
  if (!decoded) {
    problem = "damaged: its registers hold values no command sets";
    return std::nullopt;
  }
  state.registers = *decoded;
  return state;
}

std::optional<PanelState> load_state(const std::string& path) {
  const epdfile::RecordText read = epdfile::read_record_text(path);
  std::string problem = read.problem;
  // No file is the ordinary case of a first run, so nothing is said about it.
  if (read.found == epdfile::RecordText::Found::kNone) {
    return std::nullopt;
  }
  if (read.found == epdfile::RecordText::Found::kText) {
    // When parsing fails, parse_state() puts its reason into problem; for a file that could not be
    // read, problem keeps the reason that came with the read.
    if (auto state = parse_state(read.text, problem)) {
      return state;
    }
  }
  std::fprintf(stderr, "epd-sim: the panel state %s is refused (%s); starting on a blank panel\n",
               path.c_str(), problem.c_str());
  return std::nullopt;
}

// The state is taken and written only here, so a run that ends without this call leaves the file
// as it was. A failed write is recorded twice: with its error, and as an output left incomplete.
void StateFile::finished(const RunCounts&, std::uint64_t) {
  const std::string text = state_text(panel_.state());
  const std::string error = epdfile::write_whole_file(path_, text.data(), text.size());
  if (!error.empty()) {
    failed_.failed(path_, error);
    failed_.incomplete(path_);
  }
}

}  // namespace epdsim
