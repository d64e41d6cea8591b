// epd-first-light: the first run on a newly wired panel. It shows the test card with the full
// refresh, tells from how long the panel stayed busy whether the panel did the refresh, and
// says what the glass should show and what to check when it stays blank.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace epdfirst {

// Exit statuses.
inline constexpr int kRefreshed = 0;
inline constexpr int kBadUsage = 1;
inline constexpr int kSetupFailed = 2;  // the board library's set-up
inline constexpr int kNeverBusy = 3;    // the refresh was over at once: the panel did nothing
inline constexpr int kTimedOut = 124;   // the panel stayed busy: as timeout(1) ends

// A full refresh keeps a panel busy for about 15 s; one over sooner than this never had the
// busy line high, and the few thousand bytes before it take well under a second.
inline constexpr std::chrono::milliseconds kShortestRefresh{2000};
// The whole run, the panel's initialisation and deep sleep included.
inline constexpr std::chrono::seconds kTimeout{60};

enum class Board { kPanel, kEmulated };

// What the refresh's time says: the closing text and the exit status. The text goes to
// standard output when the panel refreshed, to standard error when it did not.
struct Verdict {
  int status;
  std::string text;
};
Verdict judge(std::chrono::milliseconds refresh, Board board);

// The whole command: its lines on `out` and `err`; returns the exit status. A panel that
// stays busy past kTimeout ends the process (kTimedOut).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace epdfirst
