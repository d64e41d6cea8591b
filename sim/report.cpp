/*
 * Turns a report into a sentence by filling in a template. The report's kind is the index into a
 * table that gives its name, its template and whether it ends the run, and a check at compile time
 * keeps that table in step with the enumeration. A second table maps each name in braces to a
 * function that writes the value from the report, so describe itself knows nothing of single
 * fields.
 */
#include "sim/report.h"

#include <cstdio>
#include <iterator>
#include <string_view>

#include "panel/facts.h"

namespace epdsim {
namespace {

// What the panel can say. A description names the report's fields in braces: {byte} and
// {command} in hexadecimal, {expected}, {received}, {x}, {y}, {x_last}, {y_last} and
// {pixels} in decimal, {s} and {pixels_s} the plural endings of {expected} and {pixels},
// {memory} the memory's size.
struct ReportInfo {
  ReportKind kind;
  const char* name;
  const char* description;
  bool ends_run;
};

constexpr ReportInfo kReports[] = {
    {ReportKind::kNoChipSelect, "no-chip-select",
     "byte {byte} moved with chip select high: the panel did not listen", false},
    {ReportKind::kInReset, "in-reset",
     "byte {byte} sent while the reset line was low: ignored (release reset first)", false},
    {ReportKind::kAsleep, "asleep",
     "byte {byte} sent while the panel was in deep sleep: ignored (only a reset pulse wakes it)",
     false},
    {ReportKind::kBusy, "busy",
     "byte {byte} sent while the panel was busy: ignored (wait until the busy line reads 0)",
     false},
    {ReportKind::kUnknownCommand, "unknown-command",
     "unknown command {command}: it and its data are ignored", false},
    {ReportKind::kTooManyData, "too-many-data",
     "command {command} takes {expected} data byte{s}; extra data byte {byte} ignored", false},
    {ReportKind::kTooFewData, "too-few-data",
     "command {command} takes {expected} data byte{s} but ended after {received}: not applied",
     false},
    {ReportKind::kStrayData, "stray-data", "data byte {byte} with no command under way: ignored",
     false},
    {ReportKind::kOutsideMemory, "outside-memory",
     "memory write {command} at memory row {y}, byte column {x} lies outside the memory "
     "({memory}): byte dropped",
     false},
    {ReportKind::kWaitsForever, "waits-forever",
     "the program waits on the busy line while the panel is in deep sleep; a real panel keeps "
     "the line high until the next reset pulse, so the program would wait forever",
     true},
    {ReportKind::kGhosts, "ghosts",
     "{pixels} pixel{pixels_s} left from an earlier picture at landscape x {x}-{x_last}, "
     "y {y}-{y_last} (a partial refresh drives only the pixels whose black and red memory bits "
     "differ: write the windows into the red memory too)",
     false},
    {ReportKind::kNoUpdateControl, "no-update-control",
     "0x20 with no 0x22 since reset: the panel runs its default update", false},
};

constexpr bool in_kind_order() {
  for (std::size_t i = 0; i < std::size(kReports); ++i) {
    if (static_cast<std::size_t>(kReports[i].kind) != i) {
      return false;
    }
  }
  return true;
}
// Order alone would pass a table that stops short, so the size is compared too. The unchecked
// index in info relies on both.
static_assert(in_kind_order() && std::size(kReports) == kReportKinds,
              "kReports holds one row per kind, in the order of ReportKind");

const ReportInfo& info(ReportKind kind) {
  return kReports[static_cast<int>(kind)];
}

// Two upper-case digits without a prefix, so 10 gives "0A". The mask keeps the value to one byte,
// which leaves room in the buffer for the terminator.
std::string hex(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// The fields a description may name, and how each is written.
struct FieldText {
  std::string_view name;
  // A plain function pointer: the table's lambdas capture nothing, so they convert to it and the
  // table can be constexpr.
  std::string (*text)(const Report&);
};

constexpr FieldText kFieldTexts[] = {
    {"byte", [](const Report& r) { return hex(r.byte); }},
    {"command", [](const Report& r) { return hex(r.command); }},
    {"expected", [](const Report& r) { return std::to_string(r.expected); }},
    {"received", [](const Report& r) { return std::to_string(r.received); }},
    {"x", [](const Report& r) { return std::to_string(r.x); }},
    {"y", [](const Report& r) { return std::to_string(r.y); }},
    {"x_last", [](const Report& r) { return std::to_string(r.x_last); }},
    {"y_last", [](const Report& r) { return std::to_string(r.y_last); }},
    {"pixels", [](const Report& r) { return std::to_string(r.pixels); }},
    {"s", [](const Report& r) { return std::string(r.expected == 1 ? "" : "s"); }},
    {"pixels_s", [](const Report& r) { return std::string(r.pixels == 1 ? "" : "s"); }},
    {"memory",
     [](const Report&) {
       return std::to_string(EPD_HEIGHT) + " rows of " + std::to_string(EPD_ROW_BYTES) + " bytes";
     }},
};

// Names are compared whole, so "x" does not match "x_last" and the order of the table does not
// matter.
std::string field(std::string_view name, const Report& r) {
  for (const FieldText& f : kFieldTexts) {
    if (f.name == name) {
      return f.text(r);
    }
  }
  // An unknown name comes back in its braces, which makes a misspelt field visible in the message.
  return "{" + std::string(name) + "}";
}

}  // namespace

const char* report_name(ReportKind kind) {
  return info(kind).name;
}

bool ends_run(ReportKind kind) {
  return info(kind).ends_run;
}

// With command 0x44, expected 2 and received 1, kTooFewData reads "command 44 takes 2 data bytes
// but ended after 1: not applied".
std::string describe(const Report& r) {
  std::string out;
  for (std::string_view text = info(r.kind).description; !text.empty();) {
    const std::size_t open = text.find('{');
    // Appended before the test for npos: when no brace is left, this takes the whole rest of the
    // text.
    out += text.substr(0, open);
    if (open == std::string_view::npos) {
      break;
    }
    const std::size_t close = text.find('}', open);
    out += field(text.substr(open + 1, close - open - 1), r);
    // Stepping past the closing brace is what shortens the text and ends the loop, so each opening
    // brace in a description needs its closing one.
    text.remove_prefix(close + 1);
  }
  // A single occurrence adds nothing; a count of 3 adds " (3 times in a row)".
  if (r.count > 1) {
    out += " (" + std::to_string(r.count) + " times in a row)";
  }
  return out;
}

}  // namespace epdsim
