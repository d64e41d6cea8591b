#include "sim/report.h"

#include <cstdio>

namespace epdsim {

const char* report_name(ReportKind kind) {
  switch (kind) {
    case ReportKind::kNoChipSelect:
      return "no-chip-select";
    case ReportKind::kInReset:
      return "in-reset";
    case ReportKind::kAsleep:
      return "asleep";
    case ReportKind::kBusy:
      return "busy";
    case ReportKind::kUnknownCommand:
      return "unknown-command";
    case ReportKind::kTooManyData:
      return "too-many-data";
    case ReportKind::kTooFewData:
      return "too-few-data";
    case ReportKind::kStrayData:
      return "stray-data";
    case ReportKind::kOutsideMemory:
      return "outside-memory";
  }
  return "unknown";
}

std::string describe(const Report& r) {
  char text[200];
  switch (r.kind) {
    case ReportKind::kNoChipSelect:
      std::snprintf(text, sizeof text,
                    "byte %02X moved with chip select high: the panel did not listen", r.byte);
      break;
    case ReportKind::kInReset:
      std::snprintf(text, sizeof text,
                    "byte %02X sent while the reset line was low: ignored (release reset first)",
                    r.byte);
      break;
    case ReportKind::kAsleep:
      std::snprintf(text, sizeof text,
                    "byte %02X sent while the panel was in deep sleep: ignored (only a reset "
                    "pulse wakes it)",
                    r.byte);
      break;
    case ReportKind::kBusy:
      std::snprintf(text, sizeof text,
                    "byte %02X sent while the panel was busy: ignored (wait until the busy line "
                    "reads 0)",
                    r.byte);
      break;
    case ReportKind::kUnknownCommand:
      std::snprintf(text, sizeof text, "unknown command %02X: it and its data are ignored",
                    r.command);
      break;
    case ReportKind::kTooManyData:
      std::snprintf(text, sizeof text,
                    "command %02X takes %d data byte%s; extra data byte %02X ignored", r.command,
                    r.expected, r.expected == 1 ? "" : "s", r.byte);
      break;
    case ReportKind::kTooFewData:
      std::snprintf(text, sizeof text,
                    "command %02X takes %d data byte%s but ended after %d: not applied", r.command,
                    r.expected, r.expected == 1 ? "" : "s", r.received);
      break;
    case ReportKind::kStrayData:
      std::snprintf(text, sizeof text, "data byte %02X with no command under way: ignored", r.byte);
      break;
    case ReportKind::kOutsideMemory:
      std::snprintf(text, sizeof text,
                    "memory write %02X at byte column %d, row %d lies outside the memory (16 x "
                    "250): byte dropped",
                    r.command, r.x, r.y);
      break;
  }
  std::string out = text;
  if (r.count > 1) {
    out += " (" + std::to_string(r.count) + " times in a row)";
  }
  return out;
}

}  // namespace epdsim
