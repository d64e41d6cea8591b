// The controller's registers as the commands set them, and their values after power-up
// and after the software reset.
#pragma once

#include <array>
#include <cstdint>

#include "panel/facts.h"

namespace epdsim {

struct Registers {
  std::array<std::uint8_t, 3> driver_output;  // driver output control
  std::uint8_t data_entry;                    // data entry: EPD_ENTRY_* bits
  std::uint8_t x_start;                       // X window, in byte columns
  std::uint8_t x_end;
  std::uint16_t y_start;  // Y window, 9-bit rows
  std::uint16_t y_end;
  std::uint8_t x_counter;                   // X counter
  std::uint16_t y_counter;                  // Y counter, 9 bits
  std::uint8_t border;                      // border
  std::uint8_t temperature_sensor;          // temperature sensor
  std::array<std::uint8_t, 2> temperature;  // temperature register
  std::array<std::uint8_t, 2> update_ram;   // update options
  std::uint8_t update_control;              // update control

  friend bool operator==(const Registers&, const Registers&) = default;
};

// The counters step up along the whole memory, the panel's own gate lines are driven, and
// an update without its own control byte is a full refresh.
inline constexpr Registers kRegisterDefaults = {
    .driver_output = {EPD_ROW_LOW(EPD_LAST_ROW), EPD_ROW_HIGH(EPD_LAST_ROW), EPD_SCAN_DEFAULT},
    .data_entry = EPD_ENTRY_X_UP | EPD_ENTRY_Y_UP,
    .x_start = 0,
    .x_end = EPD_LAST_BYTE_COLUMN,
    .y_start = 0,
    .y_end = EPD_LAST_ROW,
    .x_counter = 0,
    .y_counter = 0,
    .border = EPD_BORDER_POWER_UP,
    .temperature_sensor = EPD_SENSOR_POWER_UP,
    .temperature = {0x00, 0x00},
    .update_ram = {EPD_RAM_AS_WRITTEN, 0x00},
    .update_control = EPD_UPDATE_FULL,
};

// After a memory byte: the counter that moves first steps in its direction; once it has
// passed its window's end it returns to the window's start and the other counter steps.
inline void advance_counters(Registers& r) {
  const std::uint8_t mode = r.data_entry;
  auto step_x = [&] {
    if (r.x_counter == r.x_end) {
      r.x_counter = r.x_start;
      return true;
    }
    r.x_counter = static_cast<std::uint8_t>(r.x_counter + ((mode & EPD_ENTRY_X_UP) ? 1 : -1));
    return false;
  };
  auto step_y = [&] {
    if (r.y_counter == r.y_end) {
      r.y_counter = r.y_start;
      return true;
    }
    r.y_counter = static_cast<std::uint16_t>((r.y_counter + ((mode & EPD_ENTRY_Y_UP) ? 1 : -1)) &
                                             EPD_ROW_BITS);
    return false;
  };
  if (mode & EPD_ENTRY_Y_FIRST) {
    if (step_y()) {
      step_x();
    }
  } else if (step_x()) {
    step_y();
  }
}

}  // namespace epdsim
