#include "epd/2in13_epd.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "board/board.h"
#include "epd/busy_clock.h"
#include "epd/commands.h"

using namespace epd;

namespace {

constexpr int kSpiChannel = 0;
constexpr int kSpiClockHz = 8'000'000;
constexpr std::uint32_t kPassesPerUnit = 12000;
constexpr std::uint32_t kResetHalfUnits = 10;
constexpr std::uint32_t kDeepSleepUnits = 100;
constexpr unsigned kDriverOutputPauseMs = 10;
constexpr std::uint8_t kAlignFill = 0xFC;  // the six leading 1 bits of an aligned row
// The busy wait looks at the clock once per this many reads, to keep its loop tight.
constexpr std::uint32_t kReadsPerClockCheck = 1024;

MonotonicMs busy_clock = steady_ms;

void send(std::uint8_t command, std::initializer_list<std::uint8_t> data) {
  Epaper_Write_Command(command);
  for (std::uint8_t value : data) {
    Epaper_Write_Data(value);
  }
}

void send_byte(std::uint8_t byte, int dc_level) {
  digitalWrite(PIN_CS, 1);
  digitalWrite(PIN_CS, 0);
  digitalWrite(PIN_DC, dc_level);
  unsigned char buffer = byte;  // the byte received meanwhile lands here and is dropped
  wiringPiSPIDataRW(kSpiChannel, &buffer, 1);
  digitalWrite(PIN_CS, 1);
}

void reset_pulse() {
  digitalWrite(PIN_RST, 0);
  delay_xms(kResetHalfUnits);
  digitalWrite(PIN_RST, 1);
  delay_xms(kResetHalfUnits);
}

void refresh(std::uint8_t update_control) {
  send(kCmdDisplayUpdate2, {update_control});
  Epaper_Write_Command(kCmdMasterActivation);
  Epaper_READBUSY();
}

// Driver output control with a pause before each of its three data bytes.
template <typename Pause>
void driver_output_paused(Pause pause) {
  Epaper_Write_Command(kCmdDriverOutput);
  for (std::uint8_t value : {0xF9, 0x00, 0x00}) {
    pause();
    Epaper_Write_Data(value);
  }
}

// Byte j of an aligned row: six 1 bits, then pixel columns 0 to 121 of the picture row.
std::uint8_t aligned_byte(const std::uint8_t* row, unsigned j) {
  if (j == 0) {
    return static_cast<std::uint8_t>(kAlignFill | row[0] >> 6);
  }
  return static_cast<std::uint8_t>(row[j - 1] << 2 | row[j] >> 6);
}

enum class Form { kPlain, kAligned };
enum class Invert : std::uint8_t { kNo = 0x00, kYes = 0xFF };

void write_memory(std::uint8_t command, const std::uint8_t* plane, Form form, Invert invert) {
  Epaper_Write_Command(command);
  const auto flip = static_cast<std::uint8_t>(invert);
  for (unsigned row = 0; row < kPanelRows; ++row) {
    const std::uint8_t* p = plane + row * kRowBytes;
    for (unsigned j = 0; j < kRowBytes; ++j) {
      const std::uint8_t byte = form == Form::kAligned ? aligned_byte(p, j) : p[j];
      Epaper_Write_Data(static_cast<std::uint8_t>(byte ^ flip));
    }
  }
}

void fill_memory(std::uint8_t command, std::uint8_t value) {
  Epaper_Write_Command(command);
  for (unsigned i = 0; i < kPlaneBytes; ++i) {
    Epaper_Write_Data(value);
  }
}

// A row value as the two bytes the panel takes. `test` decides whether a high byte is
// formed; every byte is sent as its low 8 bits.
struct RowBytes {
  std::uint8_t low;
  std::uint8_t high;
};

RowBytes split_row(std::uint32_t value, std::uint32_t test) {
  if (test > 255) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  }
  return {static_cast<std::uint8_t>(value), 0};
}

std::uint8_t from_last_row(std::uint8_t byte) {
  return static_cast<std::uint8_t>(249 - byte);
}

// One window of the black memory: its addressing commands and its picture bytes.
void write_window(std::uint32_t x_start, RowBytes start, std::uint32_t end_row,
                  const std::uint8_t* part_data, std::uint32_t part_rows,
                  std::uint32_t part_columns) {
  const std::uint32_t x_first = 15 - x_start / 8;
  const std::uint32_t x_last = 16 - (x_start / 8 + part_columns / 8);
  const RowBytes end = split_row(end_row, end_row);
  const auto x_first_byte = static_cast<std::uint8_t>(x_first);

  send(kCmdRamXWindow, {x_first_byte, static_cast<std::uint8_t>(x_last)});
  send(kCmdRamYWindow, {from_last_row(start.low), from_last_row(start.high), from_last_row(end.low),
                        from_last_row(end.high)});
  send(kCmdRamXCounter, {x_first_byte});
  send(kCmdRamYCounter, {start.low, start.high});

  Epaper_Write_Command(kCmdWriteBlackRam);
  const std::uint32_t count = part_rows * part_columns / 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    Epaper_Write_Data(part_data[i]);
  }
}

void begin_partial() {
  reset_pulse();
  send(kCmdBorderWaveform, {kBorderPartial});
}

}  // namespace

namespace epd {

std::uint64_t steady_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

MonotonicMs set_busy_clock(MonotonicMs clock) {
  const MonotonicMs previous = busy_clock;
  busy_clock = clock ? clock : steady_ms;
  return previous;
}

}  // namespace epd

// ---- Board link -------------------------------------------------------------------------

void EPD_GPIO_Init(void) {
  std::printf("Init gpio for wiringpi\r\n");
  if (wiringPiSetup() < 0) {
    std::printf("wiringPi lib init failed! \r\n");
  }
  pinMode(PIN_CS, BOARD_OUTPUT);
  pinMode(PIN_RST, BOARD_OUTPUT);
  pinMode(PIN_DC, BOARD_OUTPUT);
  pinMode(PIN_BUSY, BOARD_INPUT);
  pullUpDnControl(PIN_BUSY, BOARD_PUD_DOWN);
  wiringPiSPISetup(kSpiChannel, kSpiClockHz);
}

void Epaper_Write_Command(uint8_t command) {
  send_byte(command, 0);
}

void Epaper_Write_Data(uint8_t value) {
  send_byte(value, 1);
}

void Epaper_READBUSY(void) {
  if (digitalRead(PIN_BUSY) == 0) {
    return;
  }
  const std::uint64_t since = busy_clock();
  bool warned = false;
  std::uint32_t reads = 0;
  while (digitalRead(PIN_BUSY) != 0) {
    if (warned || ++reads % kReadsPerClockCheck != 0) {
      continue;
    }
    if (busy_clock() - since >= kBusyWarningMs) {
      std::fprintf(stderr,
                   "epd: the panel has been busy for 60 s; check the BUSY wiring (pin 5) and "
                   "the panel's power\n");
      warned = true;
    }
  }
}

void delay_xms(uint32_t units) {
  board_counted_pause(units);
  for (std::uint32_t unit = units; unit != 0; --unit) {
    volatile std::uint32_t passes = kPassesPerUnit;  // volatile: every pass really runs
    while (passes != 0) {
      passes = passes - 1;
    }
  }
}

// ---- Initialisation, refresh, sleep ----------------------------------------------------

void EPD_HW_Init(void) {
  reset_pulse();
  Epaper_READBUSY();
  Epaper_Write_Command(kCmdSoftwareReset);
  Epaper_READBUSY();
  driver_output_paused([] { delay(kDriverOutputPauseMs); });
  send(kCmdDataEntryMode, {kEntryXDecYInc});
  send(kCmdRamXWindow, {0x0F, 0x00});
  send(kCmdRamYWindow, {0x00, 0x00, 0xF9, 0x00});
  send(kCmdRamXCounter, {0x0F});
  send(kCmdRamYCounter, {0x00, 0x00});
  send(kCmdBorderWaveform, {kBorderFull});
  send(kCmdDisplayUpdate1, {0x00, 0x80});
  send(kCmdTemperatureSensor, {kInternalTemperature});
  Epaper_READBUSY();
}

void EPD_HW_Init_Fast(void) {
  reset_pulse();
  Epaper_Write_Command(kCmdSoftwareReset);
  Epaper_READBUSY();
  send(kCmdDriverOutput, {0x27, 0x01, 0x00});
  send(kCmdDataEntryMode, {kEntryXDecYInc});
  send(kCmdRamXWindow, {0x0F, 0x00});
  send(kCmdRamYWindow, {0x00, 0x00, 0xF9, 0x00});
  send(kCmdTemperatureSensor, {kInternalTemperature});
  refresh(kUpdateLoadFast);
  send(kCmdRamXCounter, {0x0F});
  send(kCmdRamYCounter, {0x00, 0x00});
  send(kCmdWriteTemperature, {0x64, 0x00});
  refresh(kUpdateLoadTemp);
}

void EPD_HW_Init_GUI(void) {
  reset_pulse();
  Epaper_READBUSY();
  Epaper_Write_Command(kCmdSoftwareReset);
  Epaper_READBUSY();
  driver_output_paused([] { delay_xms(10); });
  send(kCmdDataEntryMode, {kEntryXIncYDec});
  send(kCmdRamXWindow, {0x00, 0x0F});
  send(kCmdRamYWindow, {0xF9, 0x00, 0x00, 0x00});
  send(kCmdBorderWaveform, {kBorderFull});
  send(kCmdTemperatureSensor, {kInternalTemperature});
  send(kCmdRamXCounter, {0x00});
  send(kCmdRamYCounter, {0xF9, 0x00});
  Epaper_READBUSY();
}

void EPD_Update(void) {
  refresh(kUpdateFull);
}

void EPD_Update_Fast(void) {
  refresh(kUpdateFast);
}

void EPD_Update_BaseMap(void) {
  refresh(kUpdateBaseMap);
}

void EPD_Part_Update(void) {
  refresh(kUpdatePartial);
}

void EPD_DeepSleep(void) {
  send(kCmdDeepSleep, {kDeepSleepMode1});
  delay_xms(kDeepSleepUnits);
}

void EPD_WhiteScreen_White(void) {
  fill_memory(kCmdWriteBlackRam, 0xFF);
  fill_memory(kCmdWriteRedRam, 0x00);
  EPD_Update();
}

// ---- Full-frame transfers --------------------------------------------------------------

void EPD_Display(const uint8_t* black_data, const uint8_t* red_data) {
  write_memory(kCmdWriteBlackRam, black_data, Form::kPlain, Invert::kNo);
  write_memory(kCmdWriteRedRam, red_data, Form::kPlain, Invert::kYes);
  EPD_Update();
}

void EPD_WhiteScreen_ALL(const uint8_t* black_data, const uint8_t* red_data) {
  write_memory(kCmdWriteBlackRam, black_data, Form::kAligned, Invert::kNo);
  write_memory(kCmdWriteRedRam, red_data, Form::kAligned, Invert::kYes);
  EPD_Update();
}

void EPD_WhiteScreen_ALL_Fast(const uint8_t* black_data, const uint8_t* red_data) {
  write_memory(kCmdWriteBlackRam, black_data, Form::kAligned, Invert::kNo);
  write_memory(kCmdWriteRedRam, red_data, Form::kAligned, Invert::kYes);
  EPD_Update_Fast();
}

void EPD_SetRAMValue_BaseMap(const uint8_t* black_data, const uint8_t* red_data) {
  write_memory(kCmdWriteBlackRam, black_data, Form::kAligned, Invert::kNo);
  write_memory(kCmdWriteRedRam, red_data, Form::kAligned, Invert::kYes);
  EPD_Update_BaseMap();
  // The partial refresh compares the black memory against the red one: start both equal.
  write_memory(kCmdWriteRedRam, black_data, Form::kAligned, Invert::kNo);
}

// ---- Partial windows -------------------------------------------------------------------

void EPD_Dis_Part(uint32_t x_start, uint32_t y_start, const uint8_t* part_data, uint32_t part_rows,
                  uint32_t part_columns) {
  begin_partial();
  write_window(x_start, split_row(y_start, y_start), y_start + part_rows - 1, part_data, part_rows,
               part_columns);
  EPD_Part_Update();
}

void EPD_Dis_Part_myself(uint32_t x_start1, uint32_t y_start1, const uint8_t* part_data1,
                         uint32_t x_start2, uint32_t y_start2, const uint8_t* part_data2,
                         uint32_t x_start3, uint32_t y_start3, const uint8_t* part_data3,
                         uint32_t x_start4, uint32_t y_start4, const uint8_t* part_data4,
                         uint32_t x_start5, uint32_t y_start5, const uint8_t* part_data5,
                         uint32_t part_rows, uint32_t part_columns) {
  struct Placement {
    std::uint32_t x_start;
    std::uint32_t y_start;
    const std::uint8_t* data;
  };
  const Placement windows[] = {{x_start1, y_start1, part_data1},
                               {x_start2, y_start2, part_data2},
                               {x_start3, y_start3, part_data3},
                               {x_start4, y_start4, part_data4},
                               {x_start5, y_start5, part_data5}};
  begin_partial();
  for (const Placement& w : windows) {
    // The start row is one above y_start; whether it gets a high byte is decided on y_start.
    write_window(w.x_start, split_row(w.y_start - 1, w.y_start), w.y_start + part_rows - 1, w.data,
                 part_rows, part_columns);
  }
  EPD_Part_Update();
}
