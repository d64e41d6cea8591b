// The commands the panel's controller knows, with the number of data bytes each takes.
#pragma once

#include <array>
#include <cstdint>

#include "epd/commands.h"

namespace epdsim {

inline constexpr int kAnyDataCount = -1;  // memory writes take as many bytes as are sent

struct CommandInfo {
  std::uint8_t code;
  int data_count;
  const char* name;
};

inline constexpr CommandInfo kCommandSet[] = {
    {epd::kCmdDriverOutput, 3, "driver output control"},
    {epd::kCmdDeepSleep, 1, "deep sleep mode"},
    {epd::kCmdDataEntryMode, 1, "data entry mode"},
    {epd::kCmdSoftwareReset, 0, "software reset"},
    {epd::kCmdTemperatureSensor, 1, "temperature sensor select"},
    {epd::kCmdWriteTemperature, 2, "write temperature register"},
    {epd::kCmdMasterActivation, 0, "master activation"},
    {epd::kCmdDisplayUpdate1, 2, "display update control 1"},
    {epd::kCmdDisplayUpdate2, 1, "display update control 2"},
    {epd::kCmdWriteBlackRam, kAnyDataCount, "write black memory"},
    {epd::kCmdWriteRedRam, kAnyDataCount, "write red memory"},
    {epd::kCmdBorderWaveform, 1, "border waveform"},
    {epd::kCmdRamXWindow, 2, "memory X window"},
    {epd::kCmdRamYWindow, 4, "memory Y window"},
    {epd::kCmdRamXCounter, 1, "memory X counter"},
    {epd::kCmdRamYCounter, 2, "memory Y counter"},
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

}  // namespace epdsim
