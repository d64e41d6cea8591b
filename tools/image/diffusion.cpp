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

}  // namespace

InkImage diffuse_in_light(const LinearImage& image, Kernel kernel) {
  if (kernel.data() == kFloydSteinberg && kernel.size() == std::size(kFloydSteinberg)) {
    return diffuse_with(image, kFloydSteinberg);
  }
  if (kernel.data() == kAtkinson && kernel.size() == std::size(kAtkinson)) {
    return diffuse_with(image, kAtkinson);
  }
  return diffuse_with(image, kernel);
}

}  // namespace epdimg
