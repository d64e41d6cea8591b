/*
 * Turns each event of the panel into one line of text and passes it, with the event's virtual
 * time, to line(), which a derived class supplies. The handlers format the fixed parts in local
 * buffers and add parts of varying length to a string. A command's line also gets its data in
 * words from meaning(). The time is not put into the text here: stamped() does that for whoever
 * writes the line down.
 */
#include "sim/outputs/log_lines.h"

#include <cstdio>

#include "panel/facts.h"
#include "sim/command_set.h"

namespace epdsim {
namespace {

// Called twice for the same data byte, once with the X bit and once with the Y bit; a set bit
// means that the counter goes up.
const char* counting(std::uint8_t entry, std::uint8_t up_bit) {
  return (entry & up_bit) ? "increments" : "decrements";
}

// What the data of a command mean, for the commands whose data are not plain settings.
std::string meaning(std::uint8_t code, const std::uint8_t* d) {
  // Stays empty for a command without a case below, which tells command_applied() to leave the
  // brackets out.
  char text[96] = "";
  switch (code) {
    case EPD_CMD_DRIVER_OUTPUT:
      // The data hold the number of the last gate line, counted from 0, so a decoded 249 is shown
      // as 250 lines.
      std::snprintf(text, sizeof text, "%d gate lines, scan %02X", decode_row(d) + 1, d[2]);
      break;
    case EPD_CMD_DEEP_SLEEP:
      std::snprintf(text, sizeof text, "%s",
                    (d[0] & EPD_SLEEP_MODES) ? "enter deep sleep" : "stay awake");
      break;
    case EPD_CMD_DATA_ENTRY:
      std::snprintf(text, sizeof text, "X %s, Y %s, %s moves first", counting(d[0], EPD_ENTRY_X_UP),
                    counting(d[0], EPD_ENTRY_Y_UP), (d[0] & EPD_ENTRY_Y_FIRST) ? "Y" : "X");
      break;
    case EPD_CMD_UPDATE_CONTROL:
      std::snprintf(text, sizeof text, "selects a %s update%s", refresh_name(refresh_kind(d[0])),
                    (d[0] & EPD_UPDATE_DISPLAY) ? "" : " (no display)");
      break;
    case EPD_CMD_X_WINDOW:
      std::snprintf(text, sizeof text, "X window byte columns %d to %d", d[0], d[1]);
      break;
    case EPD_CMD_Y_WINDOW:
      // The end row follows the two bytes of the start row.
      std::snprintf(text, sizeof text, "Y window memory rows %d to %d", decode_row(d),
                    decode_row(d + 2));
      break;
    case EPD_CMD_X_COUNTER:
      std::snprintf(text, sizeof text, "X counter at byte column %d", d[0]);
      break;
    case EPD_CMD_Y_COUNTER:
      std::snprintf(text, sizeof text, "Y counter at memory row %d", decode_row(d));
      break;
    default:
      break;
  }
  return text;
}

}  // namespace

std::string stamped(std::uint64_t time_ns, const std::string& text) {
  char time[32];
  // Padded to twelve characters so that the texts line up: 1500000000 ns becomes four spaces,
  // 1.500000, then the two spaces that part it from the text.
  std::snprintf(time, sizeof time, "%12.6f  ", static_cast<double>(time_ns) / 1e9);
  return time + text;
}

void LogLines::reset_changed(bool held, std::uint64_t time_ns) {
  line(time_ns, held ? "reset line low: controller held in reset"
                     : "reset line high: controller out of reset, registers and memories kept");
}

void LogLines::command_applied(const CommandRecord& c) {
  char head[64];
  std::snprintf(head, sizeof head, "%02X %s", c.code, c.name);
  std::string text = head;
  // The colon comes with the first byte, so a command without data ends after its name.
  for (int i = 0; i < c.count; ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%s%02X", i == 0 ? ": " : " ", c.data[i]);
    text += byte;
  }
  if (const std::string m = meaning(c.code, c.data); !m.empty()) {
    text += " (" + m + ")";
  }
  line(c.time_ns, text);
}

void LogLines::memory_written(const MemoryWrite& w) {
  char text[160];
  // With nothing kept there are no rows or columns to name, so that case gets a text of its own.
  const long kept = w.bytes - w.dropped;
  if (kept == 0) {
    std::snprintf(text, sizeof text, "%02X %s: %ld bytes, none inside the memory", w.code, w.name,
                  w.bytes);
  } else {
    std::snprintf(text, sizeof text,
                  "%02X %s: %ld bytes covering memory rows %d-%d, byte columns %d-%d", w.code,
                  w.name, w.bytes, w.y_low, w.y_high, w.x_low, w.x_high);
  }
  std::string out = text;
  // For 4000 bytes with 100 dropped, the text above gives the full 4000 and this adds the 100;
  // when all were dropped, the text has already said so.
  if (w.dropped > 0 && kept > 0) {
    out += "; " + std::to_string(w.dropped) + " outside the memory dropped";
  }
  line(w.time_ns, out);
}

void LogLines::refreshed(const Refresh& r, const Frame* frame) {
  char text[160];
  // Without a frame the update only loaded settings, so there is no frame number or file to name.
  if (!frame) {
    std::snprintf(text, sizeof text, "load (control %02X): settings loaded, busy %.3f s", r.control,
                  static_cast<double>(r.busy_ns) / 1e9);
    line(r.time_ns, text);
    return;
  }
  std::snprintf(text, sizeof text,
                "refresh: frame %d, %s (control %02X, display mode %d), busy %.3f s", r.frame,
                refresh_name(r.kind), r.control, (r.control & EPD_UPDATE_MODE_2) ? 2 : 1,
                static_cast<double>(r.busy_ns) / 1e9);
  std::string out = text;
  if (frames_kept_) {
    out += ", " + frame_file_name(*frame);
  }
  line(r.time_ns, out);
}

void LogLines::reported(const Report& r) {
  line(r.time_ns, std::string("REPORT ") + report_name(r.kind) + ": " + describe(r));
}

void LogLines::report_repeated(const Report& r) {
  line(r.time_ns, std::string("REPORT ") + report_name(r.kind) +
                      " above: " + std::to_string(r.count) + " times in a row");
}

}  // namespace epdsim
