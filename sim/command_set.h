// The commands the panel's controller knows, with the number of data bytes each takes.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "panel/facts.h"

namespace epdsim {

inline constexpr int kAnyDataCount = -1;  // memory writes take as many bytes as are sent

struct CommandInfo {
  std::uint8_t code;
  int data_count;
  const char* name;
};

inline constexpr CommandInfo kCommandSet[] = {
    {EPD_CMD_DRIVER_OUTPUT, 3, "driver output control"},
    {EPD_CMD_DEEP_SLEEP, 1, "deep sleep mode"},
    {EPD_CMD_DATA_ENTRY, 1, "data entry mode"},
    {EPD_CMD_SOFTWARE_RESET, 0, "software reset"},
    {EPD_CMD_TEMPERATURE_SENSOR, 1, "temperature sensor select"},
    {EPD_CMD_WRITE_TEMPERATURE, 2, "write temperature register"},
    {EPD_CMD_MASTER_ACTIVATION, 0, "master activation"},
    {EPD_CMD_UPDATE_OPTIONS, 2, "display update control 1"},
    {EPD_CMD_UPDATE_CONTROL, 1, "display update control 2"},
    {EPD_CMD_WRITE_BLACK, kAnyDataCount, "write black memory"},
    {EPD_CMD_WRITE_RED, kAnyDataCount, "write red memory"},
    {EPD_CMD_BORDER, 1, "border waveform"},
    {EPD_CMD_X_WINDOW, 2, "memory X window"},
    {EPD_CMD_Y_WINDOW, 4, "memory Y window"},
    {EPD_CMD_X_COUNTER, 1, "memory X counter"},
    {EPD_CMD_Y_COUNTER, 2, "memory Y counter"},
};

// The entry of a command byte, or nullptr for a byte the controller does not know.
inline const CommandInfo* find_command(std::uint8_t code) {
  static constexpr auto kIndex = [] {
    std::array<std::int8_t, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kCommandSet); ++i) {
      index[kCommandSet[i].code] = static_cast<std::int8_t>(i);
    }
    return index;
  }();
  const int i = kIndex[code];
  return i < 0 ? nullptr : &kCommandSet[i];
}

// A row number from its two data bytes, low byte first, as the controller keeps it.
inline std::uint16_t decode_row(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] | bytes[1] << 8) & EPD_ROW_BITS);
}

}  // namespace epdsim
