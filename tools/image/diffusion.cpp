// Error diffusion in linear light, over mixes of the inks.
//
// Every colour is first taken to the mix of inks nearest to it, so what is carried from
// pixel to pixel stays within reach of the inks and no error piles up. Spread in light, the
// inks of a patch then give the light of its mix, which is what the eye sees from a
// distance. Red is taken only where the picture's own colour has a red hue: there the
// carried error may not turn red, and a red share that reaches a pixel without one goes
// on as the grey of its luminance.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <type_traits>
#include <vector>

#include "tools/image/diffusion.h"
#include "tools/image/ink_mix.h"

namespace epdimg {
namespace {

// A pixel this close to an ink (well below a visible difference) is that ink exactly:
// rounding in reading must not pile up into stray dots across flat areas of pure ink.
constexpr float kExactDistance2 = 1.0f;

// An error too small to move anything, a hundredth of an 8-bit step of white's light.
constexpr float kNegligible2 = 1e-10f;

struct Target {
  InkMix mix;
  bool red;  // whether the pixel may take red
};

// Makes `v` at least `n` long. The workspace's arrays only grow, so that the next picture
// does not write each new element afresh.
template <typename T>
void grow_to(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) {
    v.resize(n);
  }
}

// A colour whose mix is left to find with others: the search takes four at a time.
struct Reddish {
  std::uint32_t colour;  // its number
  Lab lab;
  float allowance;
};

// The targets of four colours (by their numbers), unless their mixes are to be searched for:
// then they join `reddish`. A colour is one ink exactly, a grey, or a colour that may take
// red; which it is, is as good as random from one colour to the next in a photograph, so the
// ways are masks, each lane keeping its own, and a colour joins `reddish` by where the next
// one is written.
void targets_of_four(const std::uint32_t (&number)[lanes::kLanes], const LinearLanes& colours,
                     std::vector<Target>& targets, std::vector<Reddish>& reddish,
                     std::size_t& searched) {
  using lanes::Floats;
  using lanes::Mask;
  using lanes::select;
  const LabLanes lab = quick_labs(colours);
  const Floats allowance = red_allowances(lab);
  const auto exact = [&](Ink ink) { return distance2(lab, ink_lab(ink)) < kExactDistance2; };
  const Mask white = exact(Ink::kWhite);
  const Mask black = ~white & exact(Ink::kBlack);
  const Mask red = ~white & ~black & exact(Ink::kRed);
  const Mask search = ~white & ~black & ~red & (allowance > 0);
  const Floats one = Floats{} + 1.0f;
  const Floats mix_white = select(white, one, select(black | red, Floats{}, grey_whites(colours)));
  const Floats mix_red = select(red, one, Floats{});
  for (int j = 0; j < lanes::kLanes; ++j) {
    targets[number[j]] = {{mix_white[j], mix_red[j]}, red[j] != 0};
    reddish[searched] = {number[j], {lab.l[j], lab.a[j], lab.b[j]}, allowance[j]};
    searched += search[j] != 0;
  }
}

// The targets of the colours: their CIELAB and red allowances four at a time, and the mixes
// of those that may take red, the costliest to find, four at a time too.
void targets_of(std::span<const Linear> colours, std::vector<Target>& targets,
                std::vector<Reddish>& reddish) {
  constexpr int kLanes = lanes::kLanes;
  const std::size_t count = colours.size();
  grow_to(targets, count);
  grow_to(reddish, count + kLanes);  // room for those written past the last that joins
  std::size_t searched = 0;
  // Four at a time, the last four made up with the last colour again.
  for (std::size_t k = 0; k < count; k += kLanes) {
    std::uint32_t number[kLanes];
    LinearLanes four{};
    for (int j = 0; j < kLanes; ++j) {
      number[j] = static_cast<std::uint32_t>(std::min(k + j, count - 1));
      four.r[j] = colours[number[j]].r;
      four.g[j] = colours[number[j]].g;
      four.b[j] = colours[number[j]].b;
    }
    targets_of_four(number, four, targets, reddish, searched);
  }
  for (std::size_t r = 0; r < searched; r += kLanes) {
    LinearLanes four{};
    LabLanes lab{};
    lanes::Floats allowance{};
    for (int j = 0; j < kLanes; ++j) {
      const Reddish& c = reddish[std::min(r + j, searched - 1)];
      const Linear& colour = colours[c.colour];
      four.r[j] = colour.r;
      four.g[j] = colour.g;
      four.b[j] = colour.b;
      lab.l[j] = c.lab.l;
      lab.a[j] = c.lab.a;
      lab.b[j] = c.lab.b;
      allowance[j] = c.allowance;
    }
    const MixLanes mix = closest_mixes(four, lab, allowance);
    for (std::size_t j = 0; j < kLanes && r + j < searched; ++j) {
      targets[reddish[r + j].colour] = {{mix.white[j], mix.red[j]}, true};
    }
  }
}

// The nearest of the inks the pixel may take; a tie goes to white, then to black.
inline Ink nearest_corner(InkMix m, bool red, const MixMetric& metric) {
  const float to_white = metric.distance2(m, ink_alone(Ink::kWhite));
  const float to_black = metric.distance2(m, ink_alone(Ink::kBlack));
  Ink best = to_black < to_white ? Ink::kBlack : Ink::kWhite;
  const float best_d = to_black < to_white ? to_black : to_white;
  if (red && metric.distance2(m, ink_alone(Ink::kRed)) < best_d) {
    best = Ink::kRed;
  }
  return best;
}

std::uint32_t bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every bit of the colour stirred into every bit of the hash (MurmurHash3's finish).
std::uint32_t hash(const Linear& c) {
  std::uint32_t h = (bits(c.r) * 0xCC9E2D51u + bits(c.g)) * 0x1B873593u + bits(c.b);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ h >> 16;
}

bool same(const Linear& a, const Linear& b) {
  return bits(a.r) == bits(b.r) && bits(a.g) == bits(b.g) && bits(a.b) == bits(b.b);
}

// What dithering keeps beside the picture: a panel's picture takes about a megabyte of it, and
// memory taken afresh for each picture costs more in page faults than the diffusion itself,
// so a thread keeps its own from one picture to the next (up to a panel's worth).
struct Workspace {
  std::vector<std::uint32_t> slots;      // the hash table: a colour's number, plus one
  std::vector<Linear> colours;           // the picture's colours, each once, by number
  std::vector<Target> targets;           // by colour number
  std::vector<std::uint32_t> others;     // the pixels that are not plain greys
  std::vector<std::uint32_t> colour_of;  // their colour numbers
  std::vector<InkMix> carried;           // each pixel's target, then its error added in
  std::vector<std::uint8_t> may_take_red;
  std::vector<Reddish> reddish;  // the colours whose mixes are searched for

  // Not inlined: the loops then hold the workspace's address rather than asking for the
  // thread's storage again at each use.
  [[gnu::noinline]] static Workspace& of_this_thread() {
    thread_local Workspace w;
    return w;
  }
  // Lets go of what a picture larger than the panel took.
  void trim() {
    constexpr std::size_t kKept = static_cast<std::size_t>(kLandscapeWidth) * kLandscapeHeight;
    if (carried.capacity() > kKept) {
      *this = Workspace();
    }
  }
};

// Numbers the colours of the pixels that are not plain greys (`w.others`), in `w.colour_of`
// beside them, and lists the colours once each in the order met; returns how many there are.
std::size_t number_colours(const LinearImage& image, Workspace& w) {
  const std::size_t count = w.others.size();
  std::size_t size = 16;
  while (size < 2 * count) {
    size *= 2;
  }
  w.slots.assign(size, 0);
  grow_to(w.colours, count);
  grow_to(w.colour_of, count);
  std::uint32_t* const slots = w.slots.data();
  Linear* const colours = w.colours.data();
  std::uint32_t* const colour_of = w.colour_of.data();
  const std::uint32_t* const others = w.others.data();
  const Linear* const pixels = image.pixels.data();
  std::uint32_t numbered = 0;
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint32_t i = others[n];
    const Linear& c = pixels[i];
    if (n > 0 && others[n - 1] == i - 1 && same(c, pixels[i - 1])) {
      colour_of[n] = colour_of[n - 1];  // a run of one colour, as drawings have
      continue;
    }
    std::size_t slot = hash(c) & (size - 1);
    while (slots[slot] != 0 && !same(colours[slots[slot] - 1], c)) {
      slot = (slot + 1) & (size - 1);
    }
    if (slots[slot] == 0) {
      colours[numbered++] = c;
      slots[slot] = numbered;
    }
    colour_of[n] = slots[slot] - 1;
  }
  return numbered;
}

// Tells the plain greys among four colours: those surely far from white and black (by their
// CIELAB estimated cheaply) and with no red allowance, which keeps them far from red too.
// Their targets are the greys of their luminance, as targets_of_four() would find them.
class PlainGreys {
 public:
  // `xyz` from rough_xyzs().
  lanes::Mask operator()(const XyzLanes& xyz) const {
    // Quicker still, with no cube root: no red allowance by the rough XYZ alone, and a
    // lightness from 2 to 98, far from black and white.
    const lanes::Mask quick = roughly_no_allowance_(xyz) & (xyz.y > kDarkest) & (xyz.y < kLightest);
    if (lanes::all(quick)) {
      return quick;
    }
    lanes::Mask estimated{};
    const LabLanes lab = estimated_labs(xyz, estimated);
    return quick | (estimated & surely_no_allowance(lab) & far(lab, white_) & far(lab, black_));
  }

 private:
  static constexpr float kDarkest = 0.0023f;  // Y of a lightness of 2
  static constexpr float kLightest = 0.95f;   // Y of a lightness of 98
  // An ink's exact circle grown by the estimate's error in each of L, a and b.
  static constexpr float kNear = 1.0f + 1.8f * kLabEstimateError;
  static_assert(kExactDistance2 == 1.0f);

  static lanes::Mask far(const LabLanes& lab, const Lab& ink) {
    return distance2(lab, ink) > kNear * kNear;
  }

  RoughlyNoAllowance roughly_no_allowance_;
  Lab white_ = ink_lab(Ink::kWhite);
  Lab black_ = ink_lab(Ink::kBlack);
};

// Each pixel's target. A plain grey's comes from its luminance, four pixels at a time;
// the others' are worked out once for each colour among them: a picture holds far fewer
// colours than pixels, and finding a mix is the costliest step of dithering.
void find_targets(const LinearImage& image, Workspace& w) {
  constexpr std::size_t kLanes = lanes::kLanes;
  const std::size_t count = image.pixels.size();
  w.carried.resize(count);
  w.may_take_red.assign(count, 0);
  w.others.clear();
  const Linear* const pixels = image.pixels.data();
  InkMix* const carried = w.carried.data();
  const PlainGreys plain_greys;
  const MixMetric metric = mix_metric();
  for (std::size_t k = 0; k < count; k += kLanes) {
    const std::size_t n = std::min(kLanes, count - k);
    const XyzLanes xyz = rough_xyzs(lanes_of(pixels + k, n));
    const lanes::Mask plain = plain_greys(xyz);
    const lanes::Floats white = metric.grey_whites(xyz.y);  // Y is luminance() itself
    if (n == kLanes) {
      // The whites of four pixels interleaved with four reds of nothing.
      static_assert(sizeof(InkMix) == 2 * sizeof(float));
      const lanes::Floats low = __builtin_shufflevector(white, lanes::Floats{}, 0, 4, 1, 5);
      const lanes::Floats high = __builtin_shufflevector(white, lanes::Floats{}, 2, 6, 3, 7);
      std::memcpy(carried + k, &low, sizeof low);
      std::memcpy(carried + k + 2, &high, sizeof high);
    } else {
      for (std::size_t j = 0; j < n; ++j) {
        carried[k + j] = {white[j], 0};
      }
    }
    if (!lanes::all(plain)) {
      for (std::size_t j = 0; j < n; ++j) {
        if (plain[j] == 0) {
          w.others.push_back(static_cast<std::uint32_t>(k + j));
        }
      }
    }
  }
  if (w.others.empty()) {
    return;
  }
  const std::size_t numbered = number_colours(image, w);
  targets_of({w.colours.data(), numbered}, w.targets, w.reddish);
  for (std::size_t n = 0; n < w.others.size(); ++n) {
    const Target& t = w.targets[w.colour_of[n]];
    carried[w.others[n]] = t.mix;
    w.may_take_red[w.others[n]] = t.red ? 1 : 0;
  }
}

// The diffusion. Given a kernel known when compiling (an array), its shares are constants;
// away from the picture's right, left and bottom edges they go without a bounds check. Each
// pixel's shares are added as spread_error() adds them: the same sums, the same bits.
template <typename Taps>
InkImage diffuse_with(const LinearImage& image, const Taps& kernel) {
  Workspace& workspace = Workspace::of_this_thread();
  find_targets(image, workspace);
  std::vector<InkMix>& carried = workspace.carried;
  const std::vector<std::uint8_t>& may_take_red = workspace.may_take_red;
  const MixMetric metric = mix_metric();
  InkImage out(image.width, image.height);
  int reach_left = 0;
  int reach_right = 0;
  int reach_down = 0;
  for (const Spread& s : kernel) {
    reach_left = std::max(reach_left, -s.dx);
    reach_right = std::max(reach_right, s.dx);
    reach_down = std::max(reach_down, s.dy);
  }
  const int width = image.width;
  const int height = image.height;
  InkMix* const shares = carried.data();
  const std::uint8_t* const reds = may_take_red.data();
  Ink* const inks = out.pixels.data();
  // One pixel: its ink, and its error passed on. Where every share lands within the picture
  // (`inside`, known when compiling) the share for the pixel on its right goes on in `ahead`,
  // which that pixel adds to what it holds: the same sum, without a trip through memory that
  // would hold up every pixel behind the one before it.
  const auto dither = [&](int x, int y, auto inside, InkMix& ahead) {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    InkMix c = shares[i];
    if constexpr (decltype(inside)::value) {
      c = {c.white + ahead.white, c.red + ahead.red};
      ahead = {0, 0};
    }
    const auto pass_on = [&](auto add_share) {
      if constexpr (decltype(inside)::value) {
        for (const Spread& s : kernel) {
          if (s.dy == 0 && s.dx == 1) {
            add_share(ahead, s.weight);
          } else {
            add_share(shares[i + static_cast<std::size_t>(s.dy) * width + s.dx], s.weight);
          }
        }
      } else {
        spread_error(carried, width, height, x, y, kernel, add_share);
      }
    };
    if (reds[i] == 0) {
      // A grey, as most pixels of most pictures are: a red share it was passed is kept as
      // grey, and the terms of red in its distances and in its error's shares would add
      // only zeros, so they are left out. The sums keep their values (a zero may keep its
      // sign, which no comparison sees). White or black exactly, as most of a drawing is,
      // leaves no error to pass on.
      const float w = c.red == 0 ? c.white : metric.without_red(c).white;
      const bool black = metric.nearer_black(w);
      inks[i] = black ? Ink::kBlack : Ink::kWhite;
      const float error = black ? w : w - 1;
      if (error * error * metric.white_white >= kNegligible2) {
        pass_on([&](InkMix& n, float weight) { n.white = n.white + error * weight; });
      }
      return;
    }
    if (c.red == 0 && (c.white == 1 || c.white == 0)) {
      inks[i] = c.white == 1 ? Ink::kWhite : Ink::kBlack;  // an ink exactly: nothing to pass on
      return;
    }
    const Ink ink = nearest_corner(c, true, metric);
    inks[i] = ink;
    const InkMix corner = ink_alone(ink);
    const InkMix error{c.white - corner.white, c.red - corner.red};
    if (metric.distance2(error, {0, 0}) >= kNegligible2) {
      pass_on([&](InkMix& n, float weight) {
        n = {n.white + error.white * weight, n.red + error.red * weight};
      });
    }
  };
  for (int y = 0; y < height; ++y) {
    // The pixels whose shares all land within the picture, from `inner_from` to `inner_to`.
    const bool rows_below = y + reach_down < height;
    const int inner_from = rows_below ? std::min(reach_left, width) : width;
    const int inner_to = rows_below ? std::max(inner_from, width - reach_right) : width;
    InkMix ahead{0, 0};  // a zero share changes no sum (but a zero's sign, which nothing sees)
    int x = 0;
    for (; x < inner_from; ++x) {
      dither(x, y, std::false_type{}, ahead);
    }
    for (; x < inner_to; ++x) {
      dither(x, y, std::true_type{}, ahead);
    }
    if (x < width) {
      InkMix& next = shares[static_cast<std::size_t>(y) * width + x];
      next = {next.white + ahead.white, next.red + ahead.red};
    }
    for (; x < width; ++x) {
      dither(x, y, std::false_type{}, ahead);
    }
  }
  workspace.trim();
  return out;
}

// Floyd-Steinberg four rows at a time. A pixel's error reaches the row below no further left
// than the pixel before it, so a row may run two pixels behind the row above: at step t the
// four lanes of a vector hold rows y to y + 3 of a band, row y + j at column t - 2j. What a
// row hands on to the row below goes from lane to lane in registers; only the band's last
// row writes to memory, for the next band's first. Every pixel takes its shares in the order
// it would one row at a time (from above left, above and above right, then from its left),
// so every sum has the same bits, but for the sign of a zero, which no comparison sees.
class FourRows {
 public:
  FourRows(Workspace& w, InkImage& out)
      : width_(out.width),
        height_(out.height),
        shares_(w.carried.data()),
        reds_(w.may_take_red.data()),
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

  // A grey's ink, as diffuse_with() chooses it.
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

  // The ink of a pixel that may take red, as diffuse_with() chooses it.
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

InkImage floyd_steinberg(const LinearImage& image) {
  Workspace& workspace = Workspace::of_this_thread();
  find_targets(image, workspace);
  InkImage out(image.width, image.height);
  FourRows rows(workspace, out);
  for (int y = 0; y < image.height; y += lanes::kLanes) {
    rows.band(y);
  }
  workspace.trim();
  return out;
}

}  // namespace

InkImage diffuse_in_light(const LinearImage& image, Kernel kernel) {
  if (kernel.data() == kFloydSteinberg && kernel.size() == std::size(kFloydSteinberg)) {
    return floyd_steinberg(image);
  }
  if (kernel.data() == kAtkinson && kernel.size() == std::size(kAtkinson)) {
    return diffuse_with(image, kAtkinson);
  }
  return diffuse_with(image, kernel);
}

}  // namespace epdimg
