// The decoded command log: one line per command with its name and data, memory writes
// summarised, every refresh and every report, each stamped with virtual time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sim/report.h"

namespace epdsim {

struct Refresh;

class CommandLog {
 public:
  // nullptr (and a line on standard error) when the file cannot be written.
  static std::unique_ptr<CommandLog> open(const std::string& path);
  explicit CommandLog(std::FILE* file) : file_(file) {}  // takes the file over
  ~CommandLog();
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  void line(std::uint64_t time_ns, const std::string& text);
  void command(std::uint64_t time_ns, std::uint8_t code, const char* name, const std::uint8_t* data,
               int count);
  void memory_begin(std::uint64_t time_ns, std::uint8_t code, const char* name);
  void memory_byte(int x, int y, bool inside) {
    ++bytes_;
    if (!inside) {
      ++dropped_;
      return;
    }
    x_low_ = x < x_low_ ? x : x_low_;
    x_high_ = x > x_high_ ? x : x_high_;
    y_low_ = y < y_low_ ? y : y_low_;
    y_high_ = y > y_high_ ? y : y_high_;
  }
  void memory_end();
  void refresh(const Refresh& refresh, const std::string& frame_file);
  void report(const Report& report);
  void repeat(const Report& report);  // the report just logged came `count` times in all

 private:
  std::FILE* file_;
  bool writing_ = false;
  std::uint64_t write_time_ = 0;
  std::uint8_t write_code_ = 0;
  const char* write_name_ = "";
  long bytes_ = 0;
  long dropped_ = 0;
  int x_low_ = 0, x_high_ = 0, y_low_ = 0, y_high_ = 0;
};

}  // namespace epdsim
