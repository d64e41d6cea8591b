// Floyd-Steinberg error diffusion in linear light, four rows at a time: the inks that
// diffuse_in_light() gives one pixel at a time, sooner.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tools/image/diffusion.h"
#include "tools/image/ink_mix.h"
#include "tools/image/targets.h"

namespace epdimg {
namespace {

// Floyd-Steinberg four rows at a time. A pixel's error reaches the row below no further left
// than the pixel before it, so a row may run two pixels behind the row above: at step t the
// four lanes of a vector hold rows y to y + 3 of a band, row y + j at column t - 2j. What a
// row hands on to the row below goes from lane to lane in registers; only the band's last
// row writes to memory, for the next band's first. Every pixel takes its shares in the order
// it would one row at a time (from above left, above and above right, then from its left),
// so every sum has the same bits, but for the sign of a zero, which no comparison sees.
class FourRows {
 public:
  FourRows(const Targets& targets, InkImage& out)
      : width_(out.width),
        height_(out.height),
        shares_(targets.mixes.data()),
        reds_(targets.may_take_red.data()),
        inks_(out.pixels.data()) {}

  void band(int y) {
    y_ = y;
    rows_ = std::min(lanes::kLanes, height_ - y);
    last_row_hands_on_ = y + lanes::kLanes < height_;
    here_ = next_ = after_ = ahead_ = {kNone, kNone};
    under_next_ = under_after_ = {};
    // Lane 0 reaches column 0 once its first three columns are loaded; the last lane leaves
    // the last column six steps after lane 0, and a step later hands on its last share.
    const int last = width_ + 2 * (lanes::kLanes - 1);
    const bool full = rows_ == lanes::kLanes;
    const int quick_from = full ? 2 * lanes::kLanes - 1 : last + 1;
    const int quick_to = full ? std::max(quick_from, width_ - 3) : last + 1;
    int t = -3;
    for (; t < quick_from; ++t) {
      step<true>(t);
    }
    for (; t < quick_to; ++t) {
      step<false>(t);
    }
    for (; t <= last; ++t) {
      step<true>(t);
    }
  }

 private:
  using Floats = lanes::Floats;
  using Mask = lanes::Mask;
  using Pair = float __attribute__((vector_size(8)));

  // The share of no error: adding minus zero leaves any number as it is, a zero's sign too.
  static constexpr Floats kNone = {-0.0f, -0.0f, -0.0f, -0.0f};
  static constexpr float kRight = kFloydSteinberg[0].weight;
  static constexpr float kBelowLeft = kFloydSteinberg[1].weight;
  static constexpr float kBelow = kFloydSteinberg[2].weight;
  static constexpr float kBelowRight = kFloydSteinberg[3].weight;
  static_assert(kFloydSteinberg[0].dx == 1 && kFloydSteinberg[0].dy == 0);
  static_assert(kFloydSteinberg[1].dx == -1 && kFloydSteinberg[1].dy == 1);
  static_assert(kFloydSteinberg[2].dx == 0 && kFloydSteinberg[2].dy == 1);
  static_assert(kFloydSteinberg[3].dx == 1 && kFloydSteinberg[3].dy == 1);

  // A pixel's ink in each lane, and the error it passes on (kNone where none).
  struct Choice {
    Mask black, red;
    MixLanes error;
  };

  static MixLanes plus(const MixLanes& p, const MixLanes& q) {
    return {p.white + q.white, p.red + q.red};
  }
  // Each lane's error for the row below it: lane j's goes to lane j + 1, and lane 0 takes none.
  // (Written as a move of all lanes and then one, which compilers turn into two steps.)
  static Floats down(Floats error) {
    Floats moved = __builtin_shufflevector(error, error, 0, 0, 1, 2);
    moved[0] = -0.0f;
    return moved;
  }

  // A grey's ink, as one pixel at a time chooses it (diffusion.cpp).
  Choice grey(const MixLanes& c) const {
    const Mask no_red = c.red == 0;
    const Floats w =
        lanes::all(no_red)
            ? c.white
            : lanes::select(no_red, c.white, c.white + c.red * metric_.red_y / metric_.white_y);
    const Mask black = metric_.nearer_black(w);
    const Floats error = lanes::select(black, w, w - 1);
    const Mask passed = error * error * metric_.white_white >= kNegligible2;
    return {black, Mask{}, {lanes::select(passed, error, kNone), kNone}};
  }

  // The ink of a pixel that may take red, as one pixel at a time chooses it.
  Choice red(const MixLanes& c) const {
    const Floats zero{};
    const Floats one = zero + 1;
    const Floats to_white = metric_.distance2(c, MixLanes{one, zero});
    const Floats to_black = metric_.distance2(c, MixLanes{zero, zero});
    const Mask nearer_black = to_black < to_white;
    const Floats best = lanes::select(nearer_black, to_black, to_white);
    const Mask red = metric_.distance2(c, MixLanes{zero, one}) < best;
    const Mask black = ~red & nearer_black;
    const MixLanes error{c.white - lanes::select(red | black, zero, one),
                         c.red - lanes::select(red, one, zero)};
    // An ink exactly passes nothing on.
    const Mask exact = (c.red == 0) & ((c.white == 1) | (c.white == 0));
    const Mask passed = ~exact & (metric_.distance2(error, MixLanes{zero, zero}) >= kNegligible2);
    return {lanes::select(exact, ~(c.white == 1), black),
            ~exact & red,
            {lanes::select(passed, error.white, kNone), lanes::select(passed, error.red, kNone)}};
  }

  // One step: each row's pixel, then its shares handed on, then each row a column on. With
  // `kChecked`, lanes off the picture take no part; without, every lane is on it and so is
  // every pixel its shares and loads reach.
  template <bool kChecked>
  void step(int t) {
    std::ptrdiff_t at[lanes::kLanes];
    Mask on{};
    Mask loads{};
    for (int j = 0; j < lanes::kLanes; ++j) {
      const int x = t - 2 * j;
      at[j] = static_cast<std::ptrdiff_t>(y_ + j) * width_ + x;
      if constexpr (kChecked) {
        on[j] = j < rows_ && x >= 0 && x < width_ ? -1 : 0;
        loads[j] = j < rows_ && x + 3 >= 0 && x + 3 < width_ ? -1 : 0;
      }
    }
    const MixLanes c = plus(here_, ahead_);
    Mask may_take_red{};
    std::uint8_t any_red = 0;
    for (int j = 0; j < lanes::kLanes; ++j) {
      const std::uint8_t r = !kChecked || on[j] != 0 ? reds_[at[j]] : 0;
      may_take_red[j] = -static_cast<std::int32_t>(r);
      any_red |= r;
    }
    Choice choice = grey(c);
    if (any_red != 0) {
      const Choice reddish = red(c);
      choice = {lanes::select(may_take_red, reddish.black, choice.black),
                reddish.red & may_take_red,
                {lanes::select(may_take_red, reddish.error.white, choice.error.white),
                 lanes::select(may_take_red, reddish.error.red, choice.error.red)}};
    }
    MixLanes error = choice.error;
    if constexpr (kChecked) {
      error = {lanes::select(on, error.white, kNone), lanes::select(on, error.red, kNone)};
    }
    static_assert(static_cast<int>(Ink::kWhite) == 0 && static_cast<int>(Ink::kBlack) == 1 &&
                  static_cast<int>(Ink::kRed) == 2);
    const Mask ink = (choice.black & 1) | (choice.red & 2);  // never both
    for (int j = 0; j < lanes::kLanes; ++j) {
      if (!kChecked || on[j] != 0) {
        inks_[at[j]] = static_cast<Ink>(ink[j]);
      }
    }
    // Most pixels pass on no red: then the red shares, all zeros, would change nothing.
    const bool red_shares = !lanes::all(error.red == 0);
    ahead_ = {error.white * kRight, red_shares ? error.red * kRight : kNone};
    if (last_row_hands_on_) {
      constexpr int j = lanes::kLanes - 1;
      hand_on<kChecked>(at[j] + width_, t - 2 * j, {error.white[j], error.red[j]});
    }
    const MixLanes loaded = load<kChecked>(at, loads);
    // The error each row takes from the row above (a lane's weighted share is the weighted
    // error, moved).
    const Floats white = down(error.white);
    here_.white = next_.white + white * kBelowLeft;
    next_.white = after_.white + white * kBelow;
    after_.white = loaded.white + white * kBelowRight;
    if (red_shares) {
      const Floats red = down(error.red);
      here_.red = next_.red + red * kBelowLeft;
      next_.red = after_.red + red * kBelow;
      after_.red = loaded.red + red * kBelowRight;
    } else {
      here_.red = next_.red;
      next_.red = after_.red;
      after_.red = loaded.red;
    }
  }

  // The mixes three pixels on from each lane's, for `after_`.
  template <bool kChecked>
  MixLanes load(const std::ptrdiff_t (&at)[lanes::kLanes], Mask loads) const {
    if constexpr (kChecked) {
      MixLanes loaded{kNone, kNone};
      for (int j = 0; j < lanes::kLanes; ++j) {
        if (loads[j] != 0) {
          loaded.white[j] = shares_[at[j] + 3].white;
          loaded.red[j] = shares_[at[j] + 3].red;
        }
      }
      return loaded;
    } else {
      static_assert(sizeof(InkMix) == sizeof(Pair));
      Pair p[lanes::kLanes];
      for (int j = 0; j < lanes::kLanes; ++j) {
        std::memcpy(&p[j], &shares_[at[j] + 3], sizeof(Pair));
      }
      const Floats low = __builtin_shufflevector(p[0], p[1], 0, 1, 2, 3);
      const Floats high = __builtin_shufflevector(p[2], p[3], 0, 1, 2, 3);
      return {__builtin_shufflevector(low, high, 0, 2, 4, 6),
              __builtin_shufflevector(low, high, 1, 3, 5, 7)};
    }
  }

  // The band's last row hands its error's shares to the row under the band, in memory, its
  // pixel `x` at `under`: each pixel there takes them from above right, above and above left
  // in turn, and is written once it has all three.
  template <bool kChecked>
  void hand_on(std::ptrdiff_t under, int x, InkMix error) {
    const auto in = [&](int dx) { return !kChecked || (x + dx >= 0 && x + dx < width_); };
    if (in(-1)) {
      shares_[under - 1] = {under_next_.white + error.white * kBelowLeft,
                            under_next_.red + error.red * kBelowLeft};
    }
    under_next_ = {under_after_.white + error.white * kBelow,
                   under_after_.red + error.red * kBelow};
    if (in(1)) {
      const InkMix& m = shares_[under + 1];
      under_after_ = {m.white + error.white * kBelowRight, m.red + error.red * kBelowRight};
    }
  }

  const MixMetric metric_ = mix_metric();
  int width_;
  int height_;
  InkMix* shares_;
  const std::uint8_t* reds_;
  Ink* inks_;
  int y_ = 0;
  int rows_ = 0;
  bool last_row_hands_on_ = false;
  // Each row's registers: what has reached its pixel so far but the share from its left
  // (`here_`), and what has reached the two pixels after it (`next_`, `after_`), and its
  // share for the pixel on its right (`ahead_`).
  MixLanes here_, next_, after_, ahead_;
  // The two pixels under the band's last row that have some of its shares: the one under it
  // and the next.
  InkMix under_next_{}, under_after_{};
};

}  // namespace

InkImage diffuse_four_rows(const LinearImage& image) {
  const Targets targets = find_targets(image);
  InkImage out(image.width, image.height);
  FourRows rows(targets, out);
  for (int y = 0; y < image.height; y += lanes::kLanes) {
    rows.band(y);
  }
  trim_targets();
  return out;
}

}  // namespace epdimg
