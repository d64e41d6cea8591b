// The targets of error diffusion: the mix of inks nearest to each pixel's colour.
//
// Most pixels of a photograph are plain greys, whose mix is the grey of their luminance: a
// first look four pixels at a time tells them. The others are numbered, each colour once, and
// their mixes worked out a colour at a time, four colours side by side.
#include "tools/image/targets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "tools/image/lab.h"

namespace epdimg {
namespace {

// A pixel this close to an ink (well below a visible difference) is that ink exactly:
// rounding in reading must not pile up into stray dots across flat areas of pure ink.
constexpr float kExactDistance2 = 1.0f;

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
void fill_targets(const LinearImage& image, Workspace& w) {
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

}  // namespace

Targets find_targets(const LinearImage& image) {
  Workspace& w = Workspace::of_this_thread();
  fill_targets(image, w);
  return {w.carried, w.may_take_red};
}

void trim_targets() {
  Workspace::of_this_thread().trim();
}

}  // namespace epdimg
