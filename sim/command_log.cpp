/*
 * Turns what the panel received into readable lines, all written through line(), which stamps each
 * with its virtual time. A command is logged at once, with its bytes and a decoded meaning where
 * there is one. A memory write is instead gathered between memory_begin and memory_end and logged
 * as one summary, so the two calls have to enclose its bytes.
 */
#include "sim/command_log.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "epd/commands.h"
#include "sim/panel.h"

namespace epdsim {
namespace {

// Only bit 0 of the second byte counts, so a row lies in 0 to 511: bytes 2B 01 give 43 + 256 =
// 299.
int row_value(const std::uint8_t* d) {
  return d[0] | (d[1] & 1) << 8;
}

// What the data of a command mean, for the commands whose data are not plain settings.
std::string meaning(std::uint8_t code, const std::uint8_t* d) {
  // Stays empty for codes without a case, which tells command() to add no brackets. The cases read
  // fixed positions of d, up to d[3] for the Y window, so the data must be complete whatever count
  // command() was given.
  char text[96] = "";
  switch (code) {
    case epd::kCmdDriverOutput:
      // The data hold the number of lines less one: 299 is logged as 300 gate lines.
      std::snprintf(text, sizeof text, "%d gate lines, scan %02X", row_value(d) + 1, d[2]);
      break;
    case epd::kCmdDeepSleep:
      std::snprintf(text, sizeof text, "%s", (d[0] & 0x03) ? "enter deep sleep" : "stay awake");
      break;
    case epd::kCmdDataEntryMode:
      // Byte 03 reads as X increments, Y increments, X moves first.
      std::snprintf(text, sizeof text, "X %s, Y %s, %s moves first",
                    (d[0] & 1) ? "increments" : "decrements",
                    (d[0] & 2) ? "increments" : "decrements", (d[0] & 4) ? "Y" : "X");
      break;
    case epd::kCmdDisplayUpdate2:
      std::snprintf(text, sizeof text, "selects a %s update%s", refresh_name(refresh_kind(d[0])),
                    (d[0] & 0x04) ? "" : " (no display)");
      break;
    case epd::kCmdRamXWindow:
      std::snprintf(text, sizeof text, "X window byte columns %d to %d", d[0], d[1]);
      break;
    case epd::kCmdRamYWindow:
      std::snprintf(text, sizeof text, "Y window rows %d to %d", row_value(d), row_value(d + 2));
      break;
    case epd::kCmdRamXCounter:
      std::snprintf(text, sizeof text, "X counter at byte column %d", d[0]);
      break;
    case epd::kCmdRamYCounter:
      std::snprintf(text, sizeof text, "Y counter at row %d", row_value(d));
      break;
    default:
      break;
  }
  return text;
}

}  // namespace

std::unique_ptr<CommandLog> CommandLog::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "epd-sim: cannot write the command log to %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  std::fprintf(file, "# epd-sim command log: virtual time in seconds, then what the panel got\n");
  return std::make_unique<CommandLog>(file);
}

// A memory write still open is not logged here, so memory_end must come before.
CommandLog::~CommandLog() {
  std::fclose(file_);
}

void CommandLog::line(std::uint64_t time_ns, const std::string& text) {
  std::fprintf(file_, "%12.6f  %s\n", static_cast<double>(time_ns) / 1e9, text.c_str());
}

void CommandLog::command(std::uint64_t time_ns, std::uint8_t code, const char* name,
                         const std::uint8_t* data, int count) {
  std::string text;
  char head[64];
  std::snprintf(head, sizeof head, "%02X %s", code, name);
  text = head;
  for (int i = 0; i < count; ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%s%02X", i == 0 ? ": " : " ", data[i]);
    text += byte;
  }
  if (const std::string m = meaning(code, data); !m.empty()) {
    text += " (" + m + ")";
  }
  line(time_ns, text);
}

void CommandLog::memory_begin(std::uint64_t time_ns, std::uint8_t code, const char* name) {
  writing_ = true;
  write_time_ = time_ns;
  write_code_ = code;
  // Only the pointer is kept, so the name must stay valid until memory_end has run.
  write_name_ = name;
  bytes_ = 0;
  dropped_ = 0;
  // Inverted extremes, so that the first byte kept by memory_byte sets all four.
  x_low_ = y_low_ = INT_MAX;
  x_high_ = y_high_ = INT_MIN;
}

void CommandLog::memory_end() {
  // Lets a caller end a write without knowing whether one is open; a second call logs nothing.
  if (!writing_) {
    return;
  }
  writing_ = false;
  char text[160];
  const long kept = bytes_ - dropped_;
  // With no byte kept the extremes are still INT_MAX and INT_MIN, which must not be printed.
  if (kept == 0) {
    std::snprintf(text, sizeof text, "%02X %s: %ld bytes, none inside the memory", write_code_,
                  write_name_, bytes_);
  } else {
    std::snprintf(text, sizeof text, "%02X %s: %ld bytes covering rows %d-%d, byte columns %d-%d",
                  write_code_, write_name_, bytes_, y_low_, y_high_, x_low_, x_high_);
  }
  std::string out = text;
  if (dropped_ > 0 && kept > 0) {
    out += "; " + std::to_string(dropped_) + " outside the memory dropped";
  }
  // Stamped with the start of the write, so its time can be earlier than that of a line logged
  // meanwhile.
  line(write_time_, out);
}

void CommandLog::refresh(const Refresh& r, const std::string& frame_file) {
  char text[160];
  if (r.kind == RefreshKind::kLoad) {
    std::snprintf(text, sizeof text, "load (control %02X): settings loaded, busy %.3f s", r.control,
                  static_cast<double>(r.busy_ns) / 1e9);
  } else {
    std::snprintf(text, sizeof text,
                  "refresh: frame %d, %s (control %02X, display mode %d), busy "
                  "%.3f s",
                  r.frame, refresh_name(r.kind), r.control, (r.control & 0x08) ? 2 : 1,
                  static_cast<double>(r.busy_ns) / 1e9);
  }
  std::string out = text;
  if (!frame_file.empty()) {
    out += ", " + frame_file;
  }
  line(r.time_ns, out);
}

void CommandLog::report(const Report& r) {
  line(r.time_ns, std::string("REPORT ") + report_name(r.kind) + ": " + describe(r));
}

void CommandLog::repeat(const Report& r) {
  line(r.time_ns, std::string("REPORT ") + report_name(r.kind) +
                      " above: " + std::to_string(r.count) + " times in a row");
}

}  // namespace epdsim
