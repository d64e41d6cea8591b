// The panel driver. Every byte goes out through send_byte, framed by its own chip-select
// cycle; every sequence below is a list of commands with their data, as the panel's
// controller takes them, built from the facts in panel/facts.h.
//
//   EPD_Dis_Part / EPD_Dis_Part_Windows / EPD_Dis_Part_myself / EPD_Dis_Part_Synced(_Sized)
//     -> write_windows -> write_window -> send -> Epaper_Write_Command / _Data -> send_byte
//   EPD_Display / EPD_WhiteScreen_ALL* / EPD_SetRAMValue_BaseMap
//     -> send_full_frame -> write_memory -> Epaper_Write_Data -> send_byte
#include "epd/2in13_epd.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "board/board.h"
#include "epd/aligned_row.h"
#include "epd/busy_clock.h"

namespace {

constexpr std::uint32_t kPassesPerUnit = 12000;
constexpr std::uint32_t kResetHalfUnits = 10;
constexpr std::uint32_t kDeepSleepUnits = 100;
constexpr std::uint32_t kDriverOutputPauseUnits = 10;  // the drawing initialisation's
constexpr unsigned kDriverOutputPauseMs = 10;          // the full initialisation's
// The fast initialisation drives the controller's full gate count and picks its waveform
// by the temperature it writes.
constexpr std::uint32_t kFastGateLines = 296;
constexpr std::uint8_t kFastTemperature[2] = {0x64, 0x00};
// The busy wait looks at the clock once per this many reads, to keep its loop tight.
constexpr std::uint32_t kReadsPerClockCheck = 1024;

epd::MonotonicMs busy_clock = epd::steady_ms;

constexpr std::uint8_t low_byte(std::uint32_t value) {
  return static_cast<std::uint8_t>(value);
}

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
  wiringPiSPIDataRW(EPD_SPI_CHANNEL, &buffer, 1);
  digitalWrite(PIN_CS, 1);
}

void reset_pulse() {
  digitalWrite(PIN_RST, 0);
  delay_xms(kResetHalfUnits);
  digitalWrite(PIN_RST, 1);
  delay_xms(kResetHalfUnits);
}

void refresh(std::uint8_t update_control) {
  send(EPD_CMD_UPDATE_CONTROL, {update_control});
  Epaper_Write_Command(EPD_CMD_MASTER_ACTIVATION);
  Epaper_READBUSY();
}

// Driver output control for the panel's 250 gate lines, with a pause before each of its
// three data bytes.
template <typename Pause>
void driver_output_paused(Pause pause) {
  Epaper_Write_Command(EPD_CMD_DRIVER_OUTPUT);
  for (std::uint8_t value :
       {EPD_ROW_LOW(EPD_LAST_ROW), EPD_ROW_HIGH(EPD_LAST_ROW), EPD_SCAN_DEFAULT}) {
    pause();
    Epaper_Write_Data(value);
  }
}

// The whole memory as the full and fast initialisations address it: byte columns 15 down
// to 0, rows 0 up to 249.
void window_whole_memory_x_down() {
  send(EPD_CMD_X_WINDOW, {EPD_LAST_BYTE_COLUMN, 0});
  send(EPD_CMD_Y_WINDOW, {0, 0, EPD_ROW_LOW(EPD_LAST_ROW), EPD_ROW_HIGH(EPD_LAST_ROW)});
}

void start_at_whole_memory_x_down() {
  send(EPD_CMD_X_COUNTER, {EPD_LAST_BYTE_COLUMN});
  send(EPD_CMD_Y_COUNTER, {0, 0});
}

enum class Form { kPlain, kAligned };
enum class Invert : std::uint8_t { kNo = 0x00, kYes = 0xFF };

void write_memory(std::uint8_t command, const std::uint8_t* plane, Form form, Invert invert) {
  Epaper_Write_Command(command);
  const auto flip = static_cast<std::uint8_t>(invert);
  for (unsigned row = 0; row < EPD_HEIGHT; ++row) {
    const std::uint8_t* p = plane + row * EPD_ROW_BYTES;
    for (unsigned j = 0; j < EPD_ROW_BYTES; ++j) {
      const std::uint8_t byte = form == Form::kAligned ? epd::aligned_byte(p, j) : p[j];
      Epaper_Write_Data(static_cast<std::uint8_t>(byte ^ flip));
    }
  }
}

// The full-frame transfers: both planes in one form, the red one inverted, then one
// refresh.
struct FullFrame {
  Form form;
  std::uint8_t update_control;
};
constexpr FullFrame kPlainFull = {Form::kPlain, EPD_UPDATE_FULL};
constexpr FullFrame kAlignedFull = {Form::kAligned, EPD_UPDATE_FULL};
constexpr FullFrame kAlignedFast = {Form::kAligned, EPD_UPDATE_FAST};
constexpr FullFrame kAlignedBaseMap = {Form::kAligned, EPD_UPDATE_BASE_MAP};

void send_full_frame(const FullFrame& frame, const std::uint8_t* black, const std::uint8_t* red) {
  write_memory(EPD_CMD_WRITE_BLACK, black, frame.form, Invert::kNo);
  write_memory(EPD_CMD_WRITE_RED, red, frame.form, Invert::kYes);
  refresh(frame.update_control);
}

void fill_memory(std::uint8_t command, std::uint8_t value) {
  Epaper_Write_Command(command);
  for (unsigned i = 0; i < EPD_PLANE_BYTES; ++i) {
    Epaper_Write_Data(value);
  }
}

// ---- Window addressing ------------------------------------------------------------------

// A row number as the two bytes the panel takes. The high byte is formed only for a row
// that counts as above 255: EPD_Dis_Part_myself decides that on y_start, not on the row
// it sends, which differs for y_start 0 alone.
struct RowBytes {
  std::uint8_t low;
  std::uint8_t high;
};

RowBytes row_bytes(std::uint32_t row, bool above_255) {
  return {low_byte(row), above_255 ? low_byte(row >> 8) : std::uint8_t{0}};
}

// A byte of the Y window, which the windows give counted back from the last row.
std::uint8_t from_last_row(std::uint8_t byte) {
  return low_byte(EPD_LAST_ROW - byte);
}

// Where a window's rows start: at its y_start (EPD_Dis_Part), or one row above it
// (EPD_Dis_Part_myself).
enum class RowOrigin { kYStart, kRowAbove };

// One window of a memory (command 0x24 or 0x26): its addressing commands and its picture
// bytes.
void write_window(std::uint8_t memory, const EPD_Sized_Window& w, RowOrigin origin) {
  const std::uint32_t first_byte_column = w.x_start / 8;
  const std::uint8_t x_first = low_byte(EPD_LAST_BYTE_COLUMN - first_byte_column);
  const std::uint8_t x_last = low_byte(EPD_ROW_BYTES - (first_byte_column + w.part_columns / 8));
  const std::uint32_t start_row = origin == RowOrigin::kRowAbove ? w.y_start - 1 : w.y_start;
  const std::uint32_t end_row = w.y_start + w.part_rows - 1;
  const RowBytes start = row_bytes(start_row, w.y_start > 255);
  const RowBytes end = row_bytes(end_row, end_row > 255);

  send(EPD_CMD_X_WINDOW, {x_first, x_last});
  send(EPD_CMD_Y_WINDOW, {from_last_row(start.low), from_last_row(start.high),
                          from_last_row(end.low), from_last_row(end.high)});
  send(EPD_CMD_X_COUNTER, {x_first});
  send(EPD_CMD_Y_COUNTER, {start.low, start.high});

  Epaper_Write_Command(memory);
  const std::uint32_t count = w.part_rows * w.part_columns / 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    Epaper_Write_Data(w.part_data[i]);
  }
}

// Whether the windows go into the red memory too once the panel has shown them.
enum class Sync { kNo, kYes };

// Windows under one reset pulse and one border setting, then one partial refresh;
// `window_at(i)` gives window i with its size.
template <typename WindowAt>
void write_windows(std::uint32_t count, WindowAt window_at, RowOrigin origin, Sync sync) {
  reset_pulse();
  send(EPD_CMD_BORDER, {EPD_BORDER_PARTIAL});
  for (std::uint32_t i = 0; i < count; ++i) {
    write_window(EPD_CMD_WRITE_BLACK, window_at(i), origin);
  }
  EPD_Part_Update();
  if (sync == Sync::kNo) {
    return;
  }
  // The red memory is the previous picture of the next partial refresh: make it what the
  // panel now shows, whether or not the controller copies it by itself.
  for (std::uint32_t i = 0; i < count; ++i) {
    write_window(EPD_CMD_WRITE_RED, window_at(i), origin);
  }
}

// Windows of one size.
void write_windows(const EPD_Window* windows, std::uint32_t count, std::uint32_t part_rows,
                   std::uint32_t part_columns, RowOrigin origin, Sync sync) {
  const auto window_at = [&](std::uint32_t i) {
    const EPD_Window& w = windows[i];
    return EPD_Sized_Window{w.x_start, w.y_start, w.part_data, part_rows, part_columns};
  };
  write_windows(count, window_at, origin, sync);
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
  wiringPiSPISetup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ);
}

void Epaper_Write_Command(uint8_t command) {
  send_byte(command, EPD_DC_COMMAND);
}

void Epaper_Write_Data(uint8_t value) {
  send_byte(value, EPD_DC_DATA);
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
    if (busy_clock() - since >= epd::kBusyWarningMs) {
      std::fprintf(stderr,
                   "epd: the panel has been busy for %u s; check the wiring of " EPD_BUSY_LINE_NAME
                   " and the panel's power\n",
                   static_cast<unsigned>(epd::kBusyWarningMs / 1000));
      warned = true;
    }
  }
}

// Kept out of line, uncloned and on a cache line of its own, so that every pause of every
// program runs this one loop at one speed: a copy inlined or specialised at a caller, or
// the loop placed across a line, runs at whatever speed its place in the code gives it.
#if defined(__GNUC__) && !defined(__clang__)
#define EPD_ONE_COPY __attribute__((noinline, noclone, aligned(64)))
#else
#define EPD_ONE_COPY __attribute__((noinline, aligned(64)))
#endif
EPD_ONE_COPY void delay_xms(uint32_t units) {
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
  Epaper_Write_Command(EPD_CMD_SOFTWARE_RESET);
  Epaper_READBUSY();
  driver_output_paused([] { delay(kDriverOutputPauseMs); });
  send(EPD_CMD_DATA_ENTRY, {EPD_ENTRY_X_DOWN_Y_UP});
  window_whole_memory_x_down();
  start_at_whole_memory_x_down();
  send(EPD_CMD_BORDER, {EPD_BORDER_FULL});
  send(EPD_CMD_UPDATE_OPTIONS, {EPD_RAM_AS_WRITTEN, EPD_SOURCE_RANGE});
  send(EPD_CMD_TEMPERATURE_SENSOR, {EPD_SENSOR_INTERNAL});
  Epaper_READBUSY();
}

void EPD_HW_Init_Fast(void) {
  reset_pulse();
  Epaper_Write_Command(EPD_CMD_SOFTWARE_RESET);
  Epaper_READBUSY();
  send(EPD_CMD_DRIVER_OUTPUT,
       {EPD_ROW_LOW(kFastGateLines - 1), EPD_ROW_HIGH(kFastGateLines - 1), EPD_SCAN_DEFAULT});
  send(EPD_CMD_DATA_ENTRY, {EPD_ENTRY_X_DOWN_Y_UP});
  window_whole_memory_x_down();
  send(EPD_CMD_TEMPERATURE_SENSOR, {EPD_SENSOR_INTERNAL});
  refresh(EPD_UPDATE_LOAD_FAST);
  start_at_whole_memory_x_down();
  send(EPD_CMD_WRITE_TEMPERATURE, {kFastTemperature[0], kFastTemperature[1]});
  refresh(EPD_UPDATE_LOAD_WRITTEN);
}

void EPD_HW_Init_GUI(void) {
  reset_pulse();
  Epaper_READBUSY();
  Epaper_Write_Command(EPD_CMD_SOFTWARE_RESET);
  Epaper_READBUSY();
  driver_output_paused([] { delay_xms(kDriverOutputPauseUnits); });
  // The canvas planes go in as they are: byte columns 0 up to 15, rows 249 down to 0.
  send(EPD_CMD_DATA_ENTRY, {EPD_ENTRY_X_UP_Y_DOWN});
  send(EPD_CMD_X_WINDOW, {0, EPD_LAST_BYTE_COLUMN});
  send(EPD_CMD_Y_WINDOW, {EPD_ROW_LOW(EPD_LAST_ROW), EPD_ROW_HIGH(EPD_LAST_ROW), 0, 0});
  send(EPD_CMD_BORDER, {EPD_BORDER_FULL});
  send(EPD_CMD_TEMPERATURE_SENSOR, {EPD_SENSOR_INTERNAL});
  send(EPD_CMD_X_COUNTER, {0});
  send(EPD_CMD_Y_COUNTER, {EPD_ROW_LOW(EPD_LAST_ROW), EPD_ROW_HIGH(EPD_LAST_ROW)});
  Epaper_READBUSY();
}

void EPD_Update(void) {
  refresh(EPD_UPDATE_FULL);
}

void EPD_Update_Fast(void) {
  refresh(EPD_UPDATE_FAST);
}

void EPD_Update_BaseMap(void) {
  refresh(EPD_UPDATE_BASE_MAP);
}

void EPD_Part_Update(void) {
  refresh(EPD_UPDATE_PARTIAL);
}

void EPD_DeepSleep(void) {
  send(EPD_CMD_DEEP_SLEEP, {EPD_SLEEP_MODE_1});
  delay_xms(kDeepSleepUnits);
}

void EPD_WhiteScreen_White(void) {
  fill_memory(EPD_CMD_WRITE_BLACK, 0xFF);
  fill_memory(EPD_CMD_WRITE_RED, 0x00);
  EPD_Update();
}

// ---- Full-frame transfers --------------------------------------------------------------

void EPD_Display(const uint8_t* black_data, const uint8_t* red_data) {
  send_full_frame(kPlainFull, black_data, red_data);
}

void EPD_WhiteScreen_ALL(const uint8_t* black_data, const uint8_t* red_data) {
  send_full_frame(kAlignedFull, black_data, red_data);
}

void EPD_WhiteScreen_ALL_Fast(const uint8_t* black_data, const uint8_t* red_data) {
  send_full_frame(kAlignedFast, black_data, red_data);
}

void EPD_SetRAMValue_BaseMap(const uint8_t* black_data, const uint8_t* red_data) {
  send_full_frame(kAlignedBaseMap, black_data, red_data);
  // The partial refresh compares the black memory against the red one: start both equal.
  write_memory(EPD_CMD_WRITE_RED, black_data, Form::kAligned, Invert::kNo);
}

// ---- Partial windows -------------------------------------------------------------------

void EPD_Dis_Part_Windows(const EPD_Window* windows, uint32_t count, uint32_t part_rows,
                          uint32_t part_columns) {
  write_windows(windows, count, part_rows, part_columns, RowOrigin::kYStart, Sync::kNo);
}

void EPD_Dis_Part_Synced(const EPD_Window* windows, uint32_t count, uint32_t part_rows,
                         uint32_t part_columns) {
  write_windows(windows, count, part_rows, part_columns, RowOrigin::kYStart, Sync::kYes);
}

void EPD_Dis_Part_Synced_Sized(const EPD_Sized_Window* windows, uint32_t count) {
  write_windows(
      count, [&](std::uint32_t i) { return windows[i]; }, RowOrigin::kYStart, Sync::kYes);
}

void EPD_Dis_Part(uint32_t x_start, uint32_t y_start, const uint8_t* part_data, uint32_t part_rows,
                  uint32_t part_columns) {
  const EPD_Window window = {x_start, y_start, part_data};
  write_windows(&window, 1, part_rows, part_columns, RowOrigin::kYStart, Sync::kNo);
}

void EPD_Dis_Part_myself(uint32_t x_start1, uint32_t y_start1, const uint8_t* part_data1,
                         uint32_t x_start2, uint32_t y_start2, const uint8_t* part_data2,
                         uint32_t x_start3, uint32_t y_start3, const uint8_t* part_data3,
                         uint32_t x_start4, uint32_t y_start4, const uint8_t* part_data4,
                         uint32_t x_start5, uint32_t y_start5, const uint8_t* part_data5,
                         uint32_t part_rows, uint32_t part_columns) {
  const EPD_Window windows[] = {{x_start1, y_start1, part_data1},
                                {x_start2, y_start2, part_data2},
                                {x_start3, y_start3, part_data3},
                                {x_start4, y_start4, part_data4},
                                {x_start5, y_start5, part_data5}};
  write_windows(windows, 5, part_rows, part_columns, RowOrigin::kRowAbove, Sync::kNo);
}
