// epd-show --update: a picture through the refresh policy, with what the panel shows and the
// policy's counters kept in a state file from one run to the next.
#pragma once

#include <ostream>
#include <string>

#include "epd/refresh_policy.h"
#include "tools/image/image.h"

namespace epdshow {

// Where --update keeps its state without --state: $XDG_STATE_HOME/epd-show/panel.state, else
// ~/.local/state/epd-show/panel.state. Throws epdimg::ImageError when there is neither an
// absolute XDG_STATE_HOME nor a HOME.
std::string default_state_path();

// Shows the planes by `policy` on a board that is set up (its set-up call has succeeded), and
// says what was done on `out` in one line. A state that cannot be read is said on `err` and
// taken as nothing known; one that cannot be written too, and then nothing is sent (the
// state is kept as epd/shown_file.h keeps it). Returns the exit status.
int show_update(const epdimg::Planes& planes, const EPD_Policy& policy, const std::string& state,
                std::ostream& out, std::ostream& err);

}  // namespace epdshow
