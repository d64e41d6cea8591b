// The first-light run: the board set-up, then the test card under a watchdog, then what the
// refresh's time says.
#include "tools/first_light/first_light.h"

#include <cstdio>
#include <ostream>

#include "board/board.h"
#include "demo/pictures/pictures.h"
#include "epd/2in13_epd.h"
#include "tools/show/watchdog.h"

namespace epdfirst {
namespace {

#if EPD_FIRST_LIGHT_EMULATED
// Chosen when building; without the macro the run is judged as one on a real panel.
constexpr Board kBoard = Board::kEmulated;
#else
constexpr Board kBoard = Board::kPanel;
#endif

constexpr const char* kUsage =
    "usage: epd-first-light\n"
    "\n"
    "Shows the test card on the panel with the full refresh (about 15 s of flicker in black,\n"
    "white and red), then puts the panel to sleep and says what the panel should show and\n"
    "what to check if it stays blank.\n"
    "\n"
    "Exit status: 0 the panel refreshed, 1 bad usage, 2 the board set-up failed, 3 the\n"
    "refresh was over at once (the busy line never went high), 124 the panel stayed busy.\n";

constexpr const char* kWhatItShows =
    "The panel shows the test card: TEST CARD and 250 x 122 along the top edge, arrows to\n"
    "the TOP and LEFT edges, and patches of white, black and red marked W, K and R.\n";

constexpr const char* kIfBlank =
    "If it stays blank or shows noise, the panel refreshed but the picture did not reach it:\n"
    "  - check DIN on header pin 19 (MOSI, not MISO on pin 21), CLK on pin 23, CS on pin 24\n"
    "    and DC on pin 22;\n"
    "  - see what was sent: EPD_TRACE=first-light.trace epd-first-light, then on any machine\n"
    "    epd-replay first-light.trace --out frames, and open frames/index.html.\n";

// Put together before the run starts, because the watchdog is given its message when it is made.
// The count is printed as seconds, so kTimeout must be held in that unit.
std::string stuck_busy() {
  return "epd-first-light: the panel was still busy after " + std::to_string(kTimeout.count()) +
         " s: its busy line stays high. Check\n"
         "BUSY on header pin 18 (GPIO 24), RST on pin 11, and the panel's power (VCC on 3.3 V,\n"
         "pin 1 or 17; GND).\n";
}

// One decimal, rounded: 14960 ms gives "15.0" and 40 ms gives "0.0".
std::string seconds(std::chrono::milliseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(time.count()) / 1000);
  return text;
}

}  // namespace

// Works from the measured time alone and touches no hardware. The emulated board has to be ruled
// out first, since its refresh takes no real time and would otherwise count as never busy.
Verdict judge(std::chrono::milliseconds refresh, Board board) {
  if (board == Board::kEmulated) {
    return {kRefreshed,
            "epd-first-light: on the emulated board a refresh takes no real time; EPD_SIM_OUT=DIR "
            "shows what the panel would.\n" +
                std::string(kWhatItShows)};
  }
  // A refresh of exactly kShortestRefresh passes.
  if (refresh < kShortestRefresh) {
    return {kNeverBusy,
            "epd-first-light: the refresh was over after " + seconds(refresh) +
                " s, where a panel stays busy for about 15 s: the busy line never went high,\n"
                "so the panel most likely did nothing. Check BUSY on header pin 18 (GPIO 24), RST "
                "on pin 11,\nand the panel's power (VCC on 3.3 V, pin 1 or 17; GND). A line "
                "above from epd-linux\nnames a device that could not be had, and the fix.\n"};
  }
  // The time shows only that the panel was busy, not that the picture arrived, so the advice for a
  // blank panel goes out with the success text.
  return {kRefreshed, "epd-first-light: the panel was busy for " + seconds(refresh) +
                          " s, as a panel doing a full refresh is.\n" + kWhatItShows + kIfBlank};
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help counts only as the sole argument; anything else, even --help with a second word, is bad
  // usage and goes to err.
  if (!args.empty()) {
    const bool help = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
    (help ? out : err) << kUsage;
    return help ? kRefreshed : kBadUsage;
  }
  out << "epd-first-light: the test card goes to the panel with the full refresh: about 15 s "
         "of flicker\nin black, white and red.\n";
  // Flushed so that the notice is seen before the long wait, not after it.
  out.flush();

  // A named object, so it lives until run returns and spans the set-up, the refresh and the sleep;
  // a temporary would be gone at the end of this statement.
  const epdshow::Watchdog watchdog(kTimeout, stuck_busy(), kTimedOut);
  // Asked first, so that a failure stops the run before anything goes to the panel.
  const int setup = wiringPiSetup();
  if (setup < 0) {
    err << "epd-first-light: the board set-up failed (wiringPiSetup returned " << setup
        << "), so nothing\nreached the panel. The line above from epd-linux says why and "
           "what to do: enable SPI,\njoin the gpio and spi groups, or name the GPIO chip with "
           "EPD_GPIOCHIP.\n";
    return kSetupFailed;
  }
  EPD_GPIO_Init();
  EPD_HW_Init();
  // Started after the initialisation, so that its time is not taken for refresh time. The steady
  // clock is not moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  EPD_WhiteScreen_ALL(gImage_0, gImage_1);
  const auto refresh = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Comes before the verdict, so the panel is sent to sleep even when the refresh is judged to
  // have failed.
  EPD_DeepSleep();

  const Verdict verdict = judge(refresh, kBoard);
  (verdict.status == kRefreshed ? out : err) << verdict.text;
  return verdict.status;
}

}  // namespace epdfirst
