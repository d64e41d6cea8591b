/*
 * Reads a board's event log back in forms a test can compare: a token list, commands grouped with
 * their data, or a list of badly framed bytes. The first two carry line levels forward from
 * earlier writes, since a byte's own event doesn't say whether it was a command. The framing check
 * looks at the neighbouring events instead. The log comes from the shared board instance, which
 * reset_board sets to record events.
 */
#include "tests/support/panel_stream.h"

#include <cstdio>
#include <sstream>

#include "panel/facts.h"

namespace epdtest {
namespace {

std::string hex(int byte) {
  // Room for two digits and the terminator; the mask below keeps the value within two digits.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
  return text;
}

}  // namespace

std::vector<std::string> tokens(const std::vector<epdsim::Event>& events) {
  using epdsim::Call;
  std::vector<std::string> out;
  int dc = -1;
  // Until chip select is first written the level is -1, which is not 0, so earlier bytes become X
  // tokens.
  int cs = -1;
  bool in_busy_wait = false;
  for (const epdsim::Event& e : events) {
    if (e.call != Call::kRead) {
      in_busy_wait = false;
    }
    switch (e.call) {
      case Call::kWrite:
        if (e.a == PIN_DC) {
          dc = e.b;
        } else if (e.a == PIN_CS) {
          cs = e.b;
        } else if (e.a == PIN_RST) {
          out.push_back("rst" + std::to_string(e.b));
        }
        break;
      case Call::kSpi:
        out.push_back(std::string(cs != 0 ? "X" : dc == 0 ? "C" : "D").append(hex(e.b)));
        break;
      case Call::kRead:
        // Reads of 1, 1, 0 give one "busy", as the wait stays open until the 0. Two reads of 0 in
        // a row give two, and an event other than a read also closes the wait.
        if (e.a == PIN_BUSY && !in_busy_wait) {
          out.push_back("busy");
          in_busy_wait = true;
        }
        if (e.result == 0) {
          in_busy_wait = false;
        }
        break;
      case Call::kDelay:
        out.push_back("delay" + std::to_string(static_cast<unsigned>(e.a)));
        break;
      case Call::kCountedPause:
        out.push_back("xms" + std::to_string(static_cast<unsigned>(e.a)));
        break;
      default:
        break;
    }
  }
  return out;
}

std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) {
    out.push_back(word);
  }
  return out;
}

std::vector<Command> commands(const std::vector<epdsim::Event>& events) {
  std::vector<Command> out;
  int dc = -1;
  for (const epdsim::Event& e : events) {
    if (e.call == epdsim::Call::kWrite && e.a == PIN_DC) {
      dc = e.b;
    } else if (e.call == epdsim::Call::kSpi) {
      // Only the data/command level decides here; chip select is not looked at. Data that comes
      // before the first command has nothing to join and is dropped.
      if (dc == 0) {
        out.push_back({static_cast<std::uint8_t>(e.b), {}});
      } else if (!out.empty()) {
        out.back().data.push_back(static_cast<std::uint8_t>(e.b));
      }
    }
  }
  return out;
}

std::vector<std::string> framing_faults(const std::vector<epdsim::Event>& events) {
  using epdsim::Call;
  std::vector<std::string> faults;
  auto is_write = [](const epdsim::Event& e, int pin) {
    return e.call == Call::kWrite && e.a == pin;
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].call != Call::kSpi) {
      continue;
    }
    // The two index tests come first so that the lookups stay inside the log. A lone framed byte
    // fills events 0 to 4, with its SPI event at 3.
    const bool framed = i >= 3 && i + 1 < events.size() && is_write(events[i - 3], PIN_CS) &&
                        events[i - 3].b == 1 && is_write(events[i - 2], PIN_CS) &&
                        events[i - 2].b == 0 && is_write(events[i - 1], PIN_DC) &&
                        is_write(events[i + 1], PIN_CS) && events[i + 1].b == 1;
    if (!framed) {
      faults.push_back("event " + std::to_string(i) + ": " + epdsim::trace_line(events[i]));
    }
  }
  return faults;
}

void reset_board() {
  epdsim::BoardSettings settings;
  settings.record_events = true;
  settings.panel = false;
  epdsim::Board::instance().reset(settings);
}

const std::vector<epdsim::Event>& events() {
  return epdsim::Board::instance().events();
}

}  // namespace epdtest
