// Mixes of the panel's inks: the shares in which a patch of pixels takes white, red and
// black. Seen from a distance a fine pattern of inks gives their light in those shares, so
// the mixes are every colour the panel can show: a triangle in linear light with the three
// inks at its corners.
#pragma once

#include "tools/image/image.h"
#include "tools/image/lab.h"

namespace epdimg {

struct InkMix {
  float white;
  float red;  // black takes the rest
};

// The light of a mix.
Linear mix_light(InkMix mix);
// The mix that is one ink alone.
InkMix ink_alone(Ink ink);
// The squared distance between the light of two mixes.
float light_distance2(InkMix p, InkMix q);
// The grey of a mix's luminance: what a pixel that may not take red keeps of a red share.
InkMix without_red(InkMix mix);

// How much of its way to red a colour may go: 1 for clear reds, pinks, oranges and crimsons,
// 0 for greys, for faint colours and for every hue far from red's (blues, greens, yellows,
// violets), and between at the edges of those. A colour that may not go towards red takes
// no red ink at all.
float red_allowance(Lab colour);

// The mix that shows `colour` (CIELAB `lab`) best: the one nearest in CIELAB, its way
// towards red cut to `allowance`. With no allowance it is the grey of the same lightness.
InkMix closest_mix(const Linear& colour, Lab lab, float allowance);

}  // namespace epdimg
