/*
 * Keeps an EPD_Shown as a record of numbers and two planes in hexadecimal. Reading and writing use
 * the same kind, version, field names and order, so a change to one needs the same change in the
 * other. Loading and saving join them to the library's state through import and export.
 */
#include "epd/shown_file.h"

#include <cstdio>
#include <limits>
#include <string>

#include "files/output_file.h"
#include "files/record_file.h"

namespace {

constexpr const char* kKind = "epd-policy state";
constexpr int kVersion = 1;
constexpr std::uint64_t kMost64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMost32 = std::numeric_limits<std::uint32_t>::max();

// Cuts the text to fit and ends it with a zero; a null buffer or a size of 0 gets nothing.
void say(char* problem, std::uint32_t size, const std::string& what) {
  if (problem && size > 0) {
    std::snprintf(problem, size, "%s", what.c_str());
  }
}

}  // namespace

int EPD_Shown_Read(const char* path, EPD_Shown* shown, char* problem, uint32_t problem_size) {
  *shown = EPD_Shown{};
  const epdfile::RecordText read = epdfile::read_record_text(path);
  if (read.found == epdfile::RecordText::Found::kNone) {
    return EPD_SHOWN_FILE_NONE;
  }
  if (read.found == epdfile::RecordText::Found::kUnreadable) {
    say(problem, problem_size, read.problem);
    return EPD_SHOWN_FILE_REFUSED;
  }
  epdfile::RecordReader r(read.text, kKind, kVersion);
  // Filled apart from *shown and copied there only once finish() accepts the record, so a refused
  // file leaves the caller a zeroed struct.
  EPD_Shown got{};
  got.known = static_cast<std::uint32_t>(r.number("known", 1));
  got.partial_count = static_cast<std::uint32_t>(r.number("partial-count", kMost32));
  got.full_ms = r.number("full-ms", kMost64);
  got.shown_ms = r.number("shown-ms", kMost64);
  r.hex_block("black", got.black, EPD_PLANE_BYTES, EPD_ROW_BYTES);
  r.hex_block("red", got.red, EPD_PLANE_BYTES, EPD_ROW_BYTES);
  if (!r.finish()) {
    say(problem, problem_size, r.problem());
    return EPD_SHOWN_FILE_REFUSED;
  }
  *shown = got;
  return EPD_SHOWN_FILE_READ;
}

int EPD_Shown_Write(const char* path, const EPD_Shown* shown, char* problem,
                    uint32_t problem_size) {
  epdfile::RecordWriter w(kKind, kVersion);
  w.number("known", shown->known != 0);
  w.number("partial-count", shown->partial_count);
  w.number("full-ms", shown->full_ms);
  w.number("shown-ms", shown->shown_ms);
  w.hex_block("black", shown->black, EPD_PLANE_BYTES, EPD_ROW_BYTES);
  w.hex_block("red", shown->red, EPD_PLANE_BYTES, EPD_ROW_BYTES);
  const std::string text = w.finish();
  const std::string error = epdfile::write_whole_file(path, text.data(), text.size());
  if (!error.empty()) {
    say(problem, problem_size, error);
    return EPD_SHOWN_FILE_NOT_KEPT;
  }
  return 0;
}

int EPD_Shown_Load(const char* path, char* problem, uint32_t problem_size) {
  static EPD_Shown shown;  // 8 kB: not on the caller's stack
  const int read = EPD_Shown_Read(path, &shown, problem, problem_size);
  // Runs whatever the read returned, with known at 0 after a missing or refused file. It must come
  // before known is cleared, or a good file would be imported as unknown.
  EPD_Shown_Import(&shown);
  shown.known = 0;
  // A failure here replaces the read's result; on success `problem` still says why a file was
  // refused.
  if (EPD_Shown_Write(path, &shown, problem, problem_size) != 0) {
    return EPD_SHOWN_FILE_NOT_KEPT;
  }
  return read;
}

int EPD_Shown_Save(const char* path, char* problem, uint32_t problem_size) {
  static EPD_Shown shown;
  EPD_Shown_Export(&shown);
  return EPD_Shown_Write(path, &shown, problem, problem_size);
}
