// The refresh policy. An update's road:
//
//   EPD_Display_Changes -> still_known
//                       -> compare        (what changed, the picture to keep)
//                       -> decide -> due_rule, full_wait_s
//                       -> show_full      -> EPD_HW_Init, EPD_SetRAMValue_BaseMap
//                       -> show_partial   -> epd::cover_changes, EPD_Dis_Part_Synced_Sized
#include "epd/refresh_policy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "epd/2in13_epd.h"
#include "epd/aligned_row.h"
#include "epd/change_windows.h"

namespace {

constexpr EPD_Policy kDefaults = EPD_POLICY_DEFAULTS;
constexpr std::uint32_t kPixels = EPD_WIDTH * EPD_HEIGHT;
constexpr unsigned kLastByte = EPD_ROW_BYTES - 1;
// The pixel bits of a row's last byte; the others are padding, which nothing shows.
constexpr std::uint8_t kLastByteMask = static_cast<std::uint8_t>(0xFF << EPD_ROW_PADDING);
constexpr std::uint64_t kMsPerS = 1000;

// What the panel shows and holds, as this library last left it: zero at start, unknown.
EPD_Shown shown;
// The new picture's black plane as it goes to the panel by a partial refresh: under a red
// pixel, which a partial refresh leaves alone, the black bit the panel holds.
std::uint8_t kept_black[EPD_PLANE_BYTES];
// The windows' pictures, one after another; windows never overlap, so they fit.
std::uint8_t window_data[EPD_PLANE_BYTES];

struct Changes {
  bool red = false;          // a pixel turned red or stopped being red
  std::uint32_t pixels = 0;  // that show another colour
  epd::ChangedBytes bytes{};
};

// The panel still shows what the library left there: it has been powered since, and the
// clock has not gone back past that moment.
bool still_known(std::uint64_t now) {
  return shown.known != 0 && board_powered_since_ms() <= shown.shown_ms && shown.shown_ms <= now;
}

// A 0 bit of a red plane is red, and a red pixel shows red whatever its black bit.
Changes compare(const std::uint8_t* black, const std::uint8_t* red) {
  Changes c;
  for (unsigned row = 0; row < EPD_HEIGHT; ++row) {
    std::uint8_t black_changes[EPD_ROW_BYTES];
    for (unsigned j = 0; j < EPD_ROW_BYTES; ++j) {
      const unsigned i = row * EPD_ROW_BYTES + j;
      const unsigned mask = j == kLastByte ? kLastByteMask : 0xFF;
      const unsigned new_red = red[i];
      const unsigned was_red = shown.red[i];
      const unsigned kept = (black[i] & new_red) | (shown.black[i] & ~new_red);
      kept_black[i] = static_cast<std::uint8_t>(kept);
      const unsigned red_changes = (new_red ^ was_red) & mask;
      black_changes[j] =
          static_cast<std::uint8_t>((kept ^ shown.black[i]) & new_red & was_red & mask);
      c.red = c.red || red_changes != 0;
      c.pixels += static_cast<std::uint32_t>(__builtin_popcount(red_changes | black_changes[j]));
    }
    for (unsigned j = 0; j < EPD_ROW_BYTES; ++j) {
      if (epd::shifted_byte(black_changes, j) != 0) {
        c.bytes[row] = static_cast<std::uint16_t>(c.bytes[row] | 1u << j);
      }
    }
  }
  return c;
}

// Milliseconds since the last full refresh, or false when there was none or the clock has
// gone back past it.
bool since_full(std::uint64_t now, std::uint64_t& ms) {
  if (shown.full_ms == 0 || now < shown.full_ms) {
    return false;
  }
  ms = now - shown.full_ms;
  return true;
}

// Seconds until a full refresh may come; 0: now.
std::uint32_t full_wait_s(const EPD_Policy& p, std::uint64_t now) {
  const std::uint64_t interval = std::uint64_t{p.min_full_interval_s} * kMsPerS;
  std::uint64_t elapsed = 0;
  if (!since_full(now, elapsed) || elapsed >= interval) {
    return 0;
  }
  return static_cast<std::uint32_t>((interval - elapsed + kMsPerS - 1) / kMsPerS);
}

// The rule that asks for a full refresh although a partial one could show the picture.
EPD_Reason due_rule(const EPD_Policy& p, const Changes& c, std::uint64_t now) {
  std::uint64_t elapsed = 0;
  if (p.full_above_percent < 100 &&
      std::uint64_t{c.pixels} * 100 > std::uint64_t{p.full_above_percent} * kPixels) {
    return EPD_REASON_AREA;
  }
  if (p.full_every > 0 && shown.partial_count >= p.full_every) {
    return EPD_REASON_COUNT;
  }
  if (p.full_after_s > 0 && since_full(now, elapsed) &&
      elapsed >= std::uint64_t{p.full_after_s} * kMsPerS) {
    return EPD_REASON_AGE;
  }
  return EPD_REASON_NONE;
}

void decide(const EPD_Policy& p, bool known, const Changes& c, std::uint64_t now,
            EPD_Update_Report& r) {
  if (!known) {
    r.refresh = EPD_REFRESH_FULL;
    r.reason = EPD_REASON_UNKNOWN;
    return;
  }
  if (c.pixels == 0) {
    r.refresh = EPD_REFRESH_NONE;
    return;
  }
  r.wait_s = full_wait_s(p, now);
  if (c.red) {
    r.refresh = r.wait_s > 0 ? EPD_REFRESH_DEFERRED : EPD_REFRESH_FULL;
    r.reason = EPD_REASON_RED;
    return;
  }
  r.reason = due_rule(p, c, now);
  r.refresh = r.reason != EPD_REASON_NONE && r.wait_s == 0 ? EPD_REFRESH_FULL : EPD_REFRESH_PARTIAL;
  if (r.reason == EPD_REASON_NONE) {
    r.wait_s = 0;
  }
}

void show_full(const std::uint8_t* black, const std::uint8_t* red, std::uint64_t now) {
  EPD_HW_Init();
  EPD_SetRAMValue_BaseMap(black, red);
  std::memcpy(shown.black, black, EPD_PLANE_BYTES);
  std::memcpy(shown.red, red, EPD_PLANE_BYTES);
  shown.known = 1;
  shown.partial_count = 0;
  shown.full_ms = now;
  shown.shown_ms = now;
}

// The landscape rectangle a window covers: its rows are its x, the pixels of its byte
// columns short of the padding its y.
EPD_Area area_of(const epd::ByteBox& box) {
  const int first = std::max(0, 8 * box.byte_first - EPD_ROW_PADDING);
  const int last = std::min(EPD_WIDTH - 1, 8 * box.byte_last + 7 - EPD_ROW_PADDING);
  return {static_cast<std::uint16_t>(box.row_first), static_cast<std::uint16_t>(first),
          static_cast<std::uint16_t>(box.rows()), static_cast<std::uint16_t>(last - first + 1)};
}

void show_partial(const Changes& c, const std::uint8_t* red, std::uint64_t now,
                  EPD_Update_Report& r) {
  const epd::Cover cover = epd::cover_changes(c.bytes, EPD_MAX_WINDOWS);
  EPD_Sized_Window windows[EPD_MAX_WINDOWS];
  std::uint8_t* data = window_data;
  for (int w = 0; w < cover.count; ++w) {
    const epd::ByteBox& box = cover.boxes[static_cast<std::size_t>(w)];
    windows[w] = {
        static_cast<std::uint32_t>(8 * box.byte_first), static_cast<std::uint32_t>(box.row_first),
        data, static_cast<std::uint32_t>(box.rows()), static_cast<std::uint32_t>(8 * box.bytes())};
    for (int row = box.row_first; row <= box.row_last; ++row) {
      for (int j = box.byte_first; j <= box.byte_last; ++j) {
        *data++ = epd::aligned_byte(kept_black + row * EPD_ROW_BYTES, static_cast<unsigned>(j));
      }
    }
    r.windows[w] = area_of(box);
  }
  r.window_count = static_cast<std::uint32_t>(cover.count);
  r.window_bytes = static_cast<std::uint32_t>(data - window_data);
  EPD_HW_Init();
  EPD_Dis_Part_Synced_Sized(windows, r.window_count);
  std::memcpy(shown.black, kept_black, EPD_PLANE_BYTES);
  std::memcpy(shown.red, red, EPD_PLANE_BYTES);
  ++shown.partial_count;
  shown.shown_ms = now;
}

// ---- Describing ---------------------------------------------------------------------------

// A span of time in its largest unit that leaves a whole number of two or more: "25 h",
// "30 min", "90 s".
void put_span(std::uint32_t seconds, char* text, std::size_t size) {
  constexpr struct {
    std::uint32_t seconds;
    const char* unit;
  } kUnits[] = {{24 * 3600, "days"}, {3600, "h"}, {60, "min"}};
  for (const auto& u : kUnits) {
    if (seconds >= 2 * u.seconds) {
      std::snprintf(text, size, "%u %s", static_cast<unsigned>(seconds / u.seconds), u.unit);
      return;
    }
  }
  std::snprintf(text, size, "%u s", static_cast<unsigned>(seconds));
}

// Why a full refresh, in the words of a log line.
void put_reason(const EPD_Update_Report& r, char* text, std::size_t size) {
  char span[32];
  put_span(r.since_full_s, span, sizeof span);
  switch (r.reason) {
    case EPD_REASON_UNKNOWN:
      std::snprintf(text, size, "what the panel shows is not known");
      return;
    case EPD_REASON_RED:
      std::snprintf(text, size, "red changed");
      return;
    case EPD_REASON_AREA:
      std::snprintf(text, size, "%u%% of the panel changed",
                    static_cast<unsigned>(std::uint64_t{r.changed_pixels} * 100 / kPixels));
      return;
    case EPD_REASON_COUNT:
      std::snprintf(text, size, "%u partial refreshes since the last full one",
                    static_cast<unsigned>(r.partial_count));
      return;
    case EPD_REASON_AGE:
      std::snprintf(text, size, "%s since the last full one", span);
      return;
    case EPD_REASON_NONE:
      break;
  }
  std::snprintf(text, size, "no rule asked for one");
}

}  // namespace

void EPD_Display_Changes(const uint8_t* black_data, const uint8_t* red_data,
                         const EPD_Policy* policy, EPD_Update_Report* report) {
  const EPD_Policy& p = policy ? *policy : kDefaults;
  const std::uint64_t now = board_time_ms();
  EPD_Update_Report r{};
  std::uint64_t elapsed = 0;
  r.since_full_s = since_full(now, elapsed) ? static_cast<std::uint32_t>(elapsed / kMsPerS) : 0;
  r.partial_count = shown.partial_count;
  const bool known = still_known(now);
  const Changes changes = known ? compare(black_data, red_data) : Changes{};
  r.changed_pixels = known ? changes.pixels : kPixels;
  decide(p, known, changes, now, r);
  if (r.refresh == EPD_REFRESH_FULL) {
    show_full(black_data, red_data, now);
  } else if (r.refresh == EPD_REFRESH_PARTIAL) {
    show_partial(changes, red_data, now, r);
  }
  if (report) {
    *report = r;
  }
}

void EPD_Describe_Update(const EPD_Update_Report* report, char* text, uint32_t size) {
  if (size == 0) {
    return;
  }
  const EPD_Update_Report& r = *report;
  char reason[96];
  put_reason(r, reason, sizeof reason);
  switch (r.refresh) {
    case EPD_REFRESH_NONE:
      std::snprintf(text, size, "nothing to refresh: the panel shows this picture");
      return;
    case EPD_REFRESH_FULL:
      std::snprintf(text, size, "full refresh: %s", reason);
      return;
    case EPD_REFRESH_DEFERRED:
      std::snprintf(text, size,
                    "deferred: %s, but the last full refresh was too recent; nothing sent (the "
                    "next update shows it, from %u s on)",
                    reason, static_cast<unsigned>(r.wait_s));
      return;
    case EPD_REFRESH_PARTIAL:
      break;
  }
  int at = std::snprintf(text, size, "partial refresh: %u window%s, %u bytes (",
                         static_cast<unsigned>(r.window_count), r.window_count == 1 ? "" : "s",
                         static_cast<unsigned>(r.window_bytes));
  for (std::uint32_t w = 0; w < r.window_count && at >= 0 && static_cast<std::uint32_t>(at) < size;
       ++w) {
    const EPD_Area& a = r.windows[w];
    at += std::snprintf(text + at, size - static_cast<std::uint32_t>(at), "%s%u,%u %ux%u",
                        w == 0 ? "" : "; ", a.x, a.y, a.width, a.height);
  }
  if (at >= 0 && static_cast<std::uint32_t>(at) < size) {
    at += std::snprintf(text + at, size - static_cast<std::uint32_t>(at), ")");
  }
  if (r.reason != EPD_REASON_NONE && at >= 0 && static_cast<std::uint32_t>(at) < size) {
    std::snprintf(text + at, size - static_cast<std::uint32_t>(at),
                  "; the full refresh that is due (%s) waits %u s more", reason,
                  static_cast<unsigned>(r.wait_s));
  }
}

void EPD_Shown_Export(EPD_Shown* out) {
  *out = shown;
}

void EPD_Shown_Import(const EPD_Shown* in) {
  shown = *in;
}

void EPD_Shown_Forget(void) {
  shown.known = 0;
}
