// The panel controller's command bytes and update control bytes: the one place that names
// them. The driver sends them; the emulated panel decodes them.
#pragma once

#include <cstdint>

namespace epd {

// Command bytes.
inline constexpr std::uint8_t kCmdDriverOutput = 0x01;       // gate lines and scan order, 3 data
inline constexpr std::uint8_t kCmdDeepSleep = 0x10;          // enter deep sleep, 1 data
inline constexpr std::uint8_t kCmdDataEntryMode = 0x11;      // address counter directions, 1 data
inline constexpr std::uint8_t kCmdSoftwareReset = 0x12;      // registers to defaults, no data
inline constexpr std::uint8_t kCmdTemperatureSensor = 0x18;  // sensor select, 1 data
inline constexpr std::uint8_t kCmdWriteTemperature = 0x1A;   // temperature register, 2 data
inline constexpr std::uint8_t kCmdMasterActivation = 0x20;   // run the selected update, no data
inline constexpr std::uint8_t kCmdDisplayUpdate1 = 0x21;     // RAM content options, 2 data
inline constexpr std::uint8_t kCmdDisplayUpdate2 = 0x22;     // update control byte, 1 data
inline constexpr std::uint8_t kCmdWriteBlackRam = 0x24;      // black memory bytes follow
inline constexpr std::uint8_t kCmdWriteRedRam = 0x26;        // red memory bytes follow
inline constexpr std::uint8_t kCmdBorderWaveform = 0x3C;     // border setting, 1 data
inline constexpr std::uint8_t kCmdRamXWindow = 0x44;         // X start, X end, 2 data
inline constexpr std::uint8_t kCmdRamYWindow = 0x45;         // Y start and end, 4 data
inline constexpr std::uint8_t kCmdRamXCounter = 0x4E;        // X address counter, 1 data
inline constexpr std::uint8_t kCmdRamYCounter = 0x4F;        // Y address counter, 2 data

// Update control bytes (data of kCmdDisplayUpdate2).
inline constexpr std::uint8_t kUpdateFull = 0xF7;      // full three-colour refresh
inline constexpr std::uint8_t kUpdateFast = 0xC7;      // fast refresh
inline constexpr std::uint8_t kUpdateBaseMap = 0xF4;   // refresh that lays down a base map
inline constexpr std::uint8_t kUpdatePartial = 0xFF;   // partial refresh (display mode 2)
inline constexpr std::uint8_t kUpdateLoadFast = 0xB1;  // load settings for the fast refresh
inline constexpr std::uint8_t kUpdateLoadTemp = 0x91;  // load the written temperature

// Data bytes the sequences send.
inline constexpr std::uint8_t kDeepSleepMode1 = 0x01;       // deep sleep, memories kept
inline constexpr std::uint8_t kEntryXDecYInc = 0x02;        // X counts down, Y counts up
inline constexpr std::uint8_t kEntryXIncYDec = 0x01;        // X counts up, Y counts down
inline constexpr std::uint8_t kBorderFull = 0x05;           // border for full refreshes
inline constexpr std::uint8_t kBorderPartial = 0x80;        // border for partial refreshes
inline constexpr std::uint8_t kInternalTemperature = 0x80;  // the built-in sensor

// Panel geometry: 122 pixel columns in 16 byte columns, 250 rows.
inline constexpr unsigned kPanelColumns = 122;
inline constexpr unsigned kPanelRows = 250;
inline constexpr unsigned kRowBytes = 16;
inline constexpr unsigned kPlaneBytes = kRowBytes * kPanelRows;  // 4000

}  // namespace epd
