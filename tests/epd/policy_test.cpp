// The refresh policy on the emulated panel, under both models of the red memory: after
// every update the panel shows the picture asked for and leaves no ghost; partial refreshes
// wherever the rules allow, full ones exactly where a rule asks; nothing sent when nothing
// changed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "board/board.h"
#include "epd/2in13_epd.h"
#include "epd/refresh_policy.h"
#include "sim/board.h"
#include "sim/panel.h"
#include "tests/support/temp_dir.h"

namespace {

using epdsim::Colour;
using epdsim::PartialModel;

constexpr std::uint64_t kStart = 1748779200000;  // 2025-06-01 12:00 UTC
constexpr int kSecond = 1000;
constexpr int kMinute = 60 * kSecond;
constexpr EPD_Policy kDefaults = EPD_POLICY_DEFAULTS;

// A picture as the policy takes it: two planes in the converter's layout, landscape pixel
// (x, y) at plane row x, pixel column y.
struct Planes {
  std::array<std::uint8_t, EPD_PLANE_BYTES> black;
  std::array<std::uint8_t, EPD_PLANE_BYTES> red;

  Planes() {
    black.fill(0xFF);
    red.fill(0xFF);
  }
  static std::uint8_t bit(int y) { return static_cast<std::uint8_t>(0x80 >> (y % 8)); }
  static std::size_t at(int x, int y) {
    return static_cast<std::size_t>(x) * EPD_ROW_BYTES + static_cast<std::size_t>(y / 8);
  }
  // The black bit alone: under red it shows nothing.
  void set_black_bit(int x, int y, bool on) {
    black[at(x, y)] =
        static_cast<std::uint8_t>(on ? black[at(x, y)] & ~bit(y) : black[at(x, y)] | bit(y));
  }
  void set(int x, int y, Colour c) {
    set_black_bit(x, y, c == Colour::kBlack);
    red[at(x, y)] = static_cast<std::uint8_t>(c == Colour::kRed ? red[at(x, y)] & ~bit(y)
                                                                : red[at(x, y)] | bit(y));
  }
  void fill(int x, int y, int width, int height, Colour c) {
    for (int i = x; i < x + width; ++i) {
      for (int j = y; j < y + height; ++j) {
        set(i, j, c);
      }
    }
  }
  Colour shows(int x, int y) const {
    if ((red[at(x, y)] & bit(y)) == 0) {
      return Colour::kRed;
    }
    return (black[at(x, y)] & bit(y)) == 0 ? Colour::kBlack : Colour::kWhite;
  }
};

class PolicyTest : public testing::TestWithParam<PartialModel> {
 protected:
  void SetUp() override { start(kStart, ""); }
  void TearDown() override { epdsim::Board::instance().reset({}); }

  // A run of the program from its start, on the panel the state file keeps (none: a new
  // panel); the library knows nothing of what the panel shows, as in a new process.
  void start(std::uint64_t clock_ms, const std::string& state_path) {
    epdsim::Board::instance().reset({});  // the last run ends, its panel kept in the file
    if (power_cut_) {
      std::filesystem::remove(state_path);
      power_cut_ = false;
    }
    epdsim::BoardSettings settings;
    settings.partial = GetParam();
    settings.record_events = true;
    settings.clock_ms = clock_ms;
    settings.state_path = state_path;
    epdsim::Board::instance().reset(settings);
    const EPD_Shown nothing{};
    EPD_Shown_Import(&nothing);
    testing::internal::CaptureStdout();
    EPD_GPIO_Init();
    testing::internal::GetCapturedStdout();  // the driver's set-up line
  }
  // The next run starts on a new, blank panel.
  void cut_power() { power_cut_ = true; }

  EPD_Update_Report update(const Planes& p, const EPD_Policy& policy = kDefaults) {
    epdsim::Board::instance().clear_events();
    EPD_Update_Report report{};
    EPD_Display_Changes(p.black.data(), p.red.data(), &policy, &report);
    return report;
  }
  static void wait_ms(unsigned ms) { delay(ms); }
  // Until the board's clock reads `t`.
  static void wait_until(std::uint64_t t) {
    ASSERT_GE(t, board_time_ms());
    delay(static_cast<unsigned>(t - board_time_ms()));
  }
  static const epdsim::Panel& panel() { return *epdsim::Board::instance().panel(); }

  // Every pixel of the panel shows what the picture asks for.
  static testing::AssertionResult shows(const Planes& p) {
    for (int x = 0; x < EPD_LANDSCAPE_WIDTH; ++x) {
      for (int y = 0; y < EPD_LANDSCAPE_HEIGHT; ++y) {
        if (panel().shown().at(x, y) != p.shows(x, y)) {
          return testing::AssertionFailure() << "landscape pixel " << x << ", " << y;
        }
      }
    }
    return testing::AssertionSuccess();
  }
  static std::size_t reports() { return panel().reports().size(); }

  bool power_cut_ = false;
};

TEST_P(PolicyTest, TheFirstUpdateIsFullAndAnUnchangedPictureSendsNothing) {
  Planes p;
  p.fill(10, 10, 50, 30, Colour::kBlack);
  p.fill(200, 80, 20, 20, Colour::kRed);
  EPD_Update_Report r = update(p);
  EXPECT_EQ(r.refresh, EPD_REFRESH_FULL);
  EXPECT_EQ(r.reason, EPD_REASON_UNKNOWN);
  EXPECT_TRUE(shows(p));

  wait_ms(kMinute);
  r = update(p);
  EXPECT_EQ(r.refresh, EPD_REFRESH_NONE);
  EXPECT_TRUE(epdsim::Board::instance().events().empty());
  // Bits that show nothing change nothing: the padding, and black under red.
  p.black[EPD_ROW_BYTES - 1] = 0xC0;
  p.set_black_bit(205, 85, true);
  EXPECT_EQ(update(p).refresh, EPD_REFRESH_NONE);
  EXPECT_EQ(reports(), 0u);
}

// One pixel changed: one window, a byte high and one row wide, on the panel's byte
// boundaries; the red beside it stays red although its black bit changes.
TEST_P(PolicyTest, ASmallBlackChangeIsOnePartialWindowAndRedStaysRed) {
  Planes p;
  p.fill(100, 40, 10, 10, Colour::kRed);
  update(p);
  wait_ms(kMinute);
  p.set(120, 60, Colour::kBlack);
  p.set_black_bit(100, 40, true);  // under red: the drawing library leaves such bits
  const EPD_Update_Report r = update(p);
  EXPECT_EQ(r.refresh, EPD_REFRESH_PARTIAL);
  EXPECT_EQ(r.reason, EPD_REASON_NONE);
  EXPECT_EQ(r.changed_pixels, 1u);
  ASSERT_EQ(r.window_count, 1u);
  // Picture column 60 lies at panel column 66, in byte column 8: picture columns 58 to 65.
  EXPECT_EQ(r.windows[0].x, 120);
  EXPECT_EQ(r.windows[0].width, 1);
  EXPECT_EQ(r.windows[0].y, 58);
  EXPECT_EQ(r.windows[0].height, 8);
  EXPECT_EQ(r.window_bytes, 1u);
  EXPECT_TRUE(shows(p));
  EXPECT_EQ(reports(), 0u);
}

TEST_P(PolicyTest, EachRuleAsksForAFullRefreshWhereItShould) {
  Planes p;
  update(p);
  struct Step {
    const char* what;
    void (*change)(Planes&);
    unsigned wait_ms;
    EPD_Refresh refresh;
    EPD_Reason reason;
  };
  const Step steps[] = {
      {"red", [](Planes& q) { q.fill(0, 0, 8, 8, Colour::kRed); }, 3 * kMinute, EPD_REFRESH_FULL,
       EPD_REASON_RED},
      {"red gone", [](Planes& q) { q.fill(0, 0, 8, 8, Colour::kWhite); }, 3 * kMinute,
       EPD_REFRESH_FULL, EPD_REASON_RED},
      {"half and a bit", [](Planes& q) { q.fill(0, 0, 126, 122, Colour::kBlack); }, 3 * kMinute,
       EPD_REFRESH_FULL, EPD_REASON_AREA},
      {"a day", [](Planes& q) { q.set(200, 100, Colour::kBlack); }, 24 * 60 * kMinute,
       EPD_REFRESH_FULL, EPD_REASON_AGE},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(p);
    wait_ms(s.wait_ms);
    const EPD_Update_Report r = update(p);
    EXPECT_EQ(r.refresh, s.refresh);
    EXPECT_EQ(r.reason, s.reason);
    EXPECT_TRUE(shows(p));
  }
  // Ten partial refreshes, then a full one.
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    p.set(n, 5, Colour::kWhite == p.shows(n, 5) ? Colour::kBlack : Colour::kWhite);
    wait_ms(kMinute);
    const EPD_Update_Report r = update(p);
    EXPECT_EQ(r.refresh, n <= 10 ? EPD_REFRESH_PARTIAL : EPD_REFRESH_FULL);
    EXPECT_EQ(r.reason, n <= 10 ? EPD_REASON_NONE : EPD_REASON_COUNT);
    EXPECT_EQ(r.partial_count, static_cast<std::uint32_t>(n - 1));
    EXPECT_TRUE(shows(p));
  }
  EXPECT_EQ(reports(), 0u);
}

// A full refresh sooner than the interval: merged with a later update. A red change waits
// with nothing sent; a full refresh due by the count gives way to a partial one.
TEST_P(PolicyTest, AFullRefreshSoonerThanTheIntervalIsMergedWithALaterUpdate) {
  Planes p;
  const std::uint64_t first_full = board_time_ms();
  update(p);
  wait_until(first_full + kMinute);
  Planes shown_before = p;
  p.fill(0, 0, 8, 8, Colour::kRed);
  EPD_Update_Report r = update(p);
  EXPECT_EQ(r.refresh, EPD_REFRESH_DEFERRED);
  EXPECT_EQ(r.reason, EPD_REASON_RED);
  EXPECT_EQ(r.wait_s, 120u);
  EXPECT_TRUE(epdsim::Board::instance().events().empty());
  EXPECT_TRUE(shows(shown_before));

  wait_until(first_full + 179 * kSecond);
  p.set(50, 50, Colour::kBlack);
  r = update(p);
  EXPECT_EQ(r.refresh, EPD_REFRESH_DEFERRED);
  EXPECT_EQ(r.wait_s, 1u);
  const std::uint64_t second_full = first_full + 180 * kSecond;
  wait_until(second_full);
  r = update(p);  // both changes at once
  EXPECT_EQ(r.refresh, EPD_REFRESH_FULL);
  EXPECT_TRUE(shows(p));

  EPD_Policy quick = kDefaults;
  quick.full_every = 2;
  for (int n = 1; n <= 3; ++n) {
    wait_until(second_full + static_cast<unsigned>(n) * 20 * kSecond);  // after its 15 s
    p.set(60 + n, 60, Colour::kBlack);
    r = update(p, quick);
    EXPECT_EQ(r.refresh, EPD_REFRESH_PARTIAL);
    EXPECT_TRUE(shows(p));
  }
  EXPECT_EQ(r.reason, EPD_REASON_COUNT);
  EXPECT_EQ(r.wait_s, 120u);
  wait_until(second_full + 180 * kSecond);
  p.set(70, 60, Colour::kBlack);
  EXPECT_EQ(update(p, quick).refresh, EPD_REFRESH_FULL);
  EXPECT_EQ(reports(), 0u);
}

// What the panel shows is known only while it stays powered and the clock runs forward.
TEST_P(PolicyTest, APowerCutOrAClockGoneBackMakesTheNextUpdateFull) {
  const epdtest::TempDir dir;
  const std::string state = (dir / "panel.state").string();
  start(kStart, state);
  Planes p;
  p.fill(30, 30, 40, 40, Colour::kBlack);
  update(p);
  EPD_DeepSleep();

  // The next run, on the panel that stayed powered, with what the library knew carried over.
  EPD_Shown carried;
  EPD_Shown_Export(&carried);
  start(kStart + 10 * kMinute, state);
  EPD_Shown_Import(&carried);
  p.set(35, 35, Colour::kWhite);
  EXPECT_EQ(update(p).refresh, EPD_REFRESH_PARTIAL);
  EXPECT_TRUE(shows(p));

  // The same, after a power cut: a new, blank panel.
  EPD_Shown_Export(&carried);
  cut_power();
  start(kStart + 20 * kMinute, state);
  EPD_Shown_Import(&carried);
  p.set(36, 36, Colour::kWhite);
  EPD_Update_Report r = update(p);
  EXPECT_EQ(r.refresh, EPD_REFRESH_FULL);
  EXPECT_EQ(r.reason, EPD_REASON_UNKNOWN);
  EXPECT_TRUE(shows(p));

  // The clock set back before the last refresh.
  EPD_Shown_Export(&carried);
  start(kStart, state);
  EPD_Shown_Import(&carried);
  p.set(37, 37, Colour::kWhite);
  r = update(p);
  EXPECT_EQ(r.reason, EPD_REASON_UNKNOWN);
  EXPECT_TRUE(shows(p));

  EPD_Shown_Forget();
  EXPECT_EQ(update(p).reason, EPD_REASON_UNKNOWN);
  EXPECT_EQ(reports(), 0u);
}

// What the test expects of the policy, worked out from the pictures alone.
struct Model {
  bool first = true;
  int partials = 0;
  std::uint64_t full_at = 0;
  Planes shown;

  EPD_Refresh expect(const Planes& next, std::uint64_t now) const {
    if (first) {
      return EPD_REFRESH_FULL;
    }
    int changed = 0;
    bool red = false;
    for (int x = 0; x < EPD_LANDSCAPE_WIDTH; ++x) {
      for (int y = 0; y < EPD_LANDSCAPE_HEIGHT; ++y) {
        const Colour a = shown.shows(x, y);
        const Colour b = next.shows(x, y);
        changed += a != b;
        red = red || (a != b && (a == Colour::kRed || b == Colour::kRed));
      }
    }
    const bool full_allowed = now - full_at >= 180'000;
    if (changed == 0) {
      return EPD_REFRESH_NONE;
    }
    if (red) {
      return full_allowed ? EPD_REFRESH_FULL : EPD_REFRESH_DEFERRED;
    }
    const bool due = changed * 2 > EPD_WIDTH * EPD_HEIGHT || partials >= 10 ||
                     now - full_at >= 24ull * 3600 * 1000;
    return due && full_allowed ? EPD_REFRESH_FULL : EPD_REFRESH_PARTIAL;
  }
  void done(EPD_Refresh refresh, const Planes& next, std::uint64_t now) {
    if (refresh == EPD_REFRESH_FULL) {
      first = false;
      partials = 0;
      full_at = now;
    }
    partials += refresh == EPD_REFRESH_PARTIAL;
    if (refresh == EPD_REFRESH_FULL || refresh == EPD_REFRESH_PARTIAL) {
      shown = next;
    }
  }
};

// A dashboard's life: small black changes, larger ones, red ones, the whole page, nothing,
// and bits that show nothing, minutes apart and now and then seconds or a day.
TEST_P(PolicyTest, AFewHundredDashboardUpdatesShowEveryPictureExactly) {
  std::mt19937 random(GetParam() == PartialModel::kCopy ? 13 : 31);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Planes p;
  Model model;
  int kinds[4] = {};
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("update " + std::to_string(step));
    const int what = pick(100);
    const int x = pick(EPD_LANDSCAPE_WIDTH - 60);
    const int y = pick(EPD_LANDSCAPE_HEIGHT - 40);
    const Colour ink = pick(2) ? Colour::kBlack : Colour::kWhite;
    if (what < 40) {
      p.fill(x, y, 1 + pick(16), 1 + pick(12), ink);  // a digit
    } else if (what < 55) {
      p.fill(x, y, 60, 40, ink);  // a graph
    } else if (what < 65) {
      p.fill(230, 100, 16, 16, pick(2) ? Colour::kRed : Colour::kWhite);  // the alarm flag
    } else if (what < 70) {
      p.fill(0, 0, 250, 70, ink);  // a new page
    } else if (what < 78) {
      p.set_black_bit(235, 105, pick(2));  // under the flag: shows nothing when it is red
      p.black[static_cast<std::size_t>(pick(EPD_HEIGHT)) * EPD_ROW_BYTES + EPD_ROW_BYTES - 1] ^=
          0x3F;  // padding
    } else if (what < 80) {
      p.fill(x, y, 2, 2, Colour::kRed);  // a red dot
    }
    const int pause = pick(100);
    wait_ms(pause < 85 ? kMinute : pause < 98 ? 20 * kSecond : 25 * 60 * kMinute);
    const std::uint64_t now = board_time_ms();
    const EPD_Refresh expected = model.expect(p, now);
    const EPD_Update_Report r = update(p);
    ASSERT_EQ(r.refresh, expected);
    model.done(r.refresh, p, now);
    ASSERT_TRUE(shows(model.shown));
    ASSERT_EQ(reports(), 0u);
    ++kinds[r.refresh];
  }
  // The walk met every kind of update.
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_GT(kinds[kind], 0) << "kind " << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(BothControllers, PolicyTest,
                         testing::Values(PartialModel::kCopy, PartialModel::kKeep),
                         [](const auto& info) {
                           return info.param == PartialModel::kCopy ? "copies" : "keeps";
                         });

struct Said {
  EPD_Update_Report report;
  const char* line;
};

TEST(DescribeUpdate, EachKindOfUpdateIsOneLine) {
  EPD_Update_Report partial{};
  partial.refresh = EPD_REFRESH_PARTIAL;
  partial.window_count = 2;
  partial.windows[0] = {40, 2, 64, 16};
  partial.windows[1] = {150, 2, 32, 8};
  partial.window_bytes = 160;
  EPD_Update_Report held = partial;
  held.window_count = 1;
  held.reason = EPD_REASON_COUNT;
  held.partial_count = 10;
  held.wait_s = 40;
  EPD_Update_Report full{};
  full.refresh = EPD_REFRESH_FULL;
  full.reason = EPD_REASON_AREA;
  full.changed_pixels = EPD_WIDTH * EPD_HEIGHT * 3 / 4;
  EPD_Update_Report aged = full;
  aged.reason = EPD_REASON_AGE;
  aged.since_full_s = 25 * 3600 + 59;
  EPD_Update_Report half_hour = aged;
  half_hour.since_full_s = 30 * 60 + 5;
  EPD_Update_Report deferred{};
  deferred.refresh = EPD_REFRESH_DEFERRED;
  deferred.reason = EPD_REASON_RED;
  deferred.wait_s = 120;
  const Said cases[] = {
      {{}, "nothing to refresh: the panel shows this picture"},
      {partial, "partial refresh: 2 windows, 160 bytes (40,2 64x16; 150,2 32x8)"},
      {held,
       "partial refresh: 1 window, 160 bytes (40,2 64x16); the full refresh that is due (10 "
       "partial refreshes since the last full one) waits 40 s more"},
      {full, "full refresh: 75% of the panel changed"},
      {aged, "full refresh: 25 h since the last full one"},
      {half_hour, "full refresh: 30 min since the last full one"},
      {deferred,
       "deferred: red changed, but the last full refresh was too recent; nothing sent (the "
       "next update shows it, from 120 s on)"},
  };
  for (const Said& c : cases) {
    char text[256];
    EPD_Describe_Update(&c.report, text, sizeof text);
    EXPECT_STREQ(text, c.line);
  }
  char small[12];
  EPD_Describe_Update(&partial, small, sizeof small);
  EXPECT_STREQ(small, "partial ref");
}

}  // namespace
