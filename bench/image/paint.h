// The small painter that draws the benchmark's pictures: a colour for every point of the
// picture, averaged over many samples a pixel so that edges and text come out smooth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fonts/fonts.h"

namespace benchpaint {

// Linear light, sRGB primaries.
struct Colour {
  float r, g, b;
};

// An 8-bit sRGB colour in linear light.
Colour srgb(int r, int g, int b);
Colour mix(Colour from, Colour to, float t);
Colour scale(Colour c, float k);

float smoothstep(float edge0, float edge1, float x);
// Smooth noise in [0, 1], a new value about every unit of x and y.
float noise(float x, float y, std::uint32_t seed);
// Noise of `octaves` ever finer layers, in [0, 1].
float fractal_noise(float x, float y, int octaves, std::uint32_t seed);
// A fixed pseudo-random number in [0, 1) for a pair of integers.
float hash01(int x, int y, std::uint32_t seed);

// The colour at a point of the picture, in pixels from its top-left corner.
using Painter = std::function<Colour(float x, float y)>;

// 8-bit sRGB pixels, `samples` x `samples` points a pixel, with film grain of `grain`
// levels (standard deviation) added to each.
std::vector<std::uint8_t> render(int width, int height, int samples, const Painter& paint,
                                 float grain);

// Whether the text, drawn in `font` magnified `size` times with its top-left corner at
// (left, top), covers the point.
bool text_covers(const FontRecord& font, const std::string& text, float left, float top, float size,
                 float x, float y);
float text_width(const FontRecord& font, const std::string& text, float size);

bool in_rect(float x, float y, float left, float top, float right, float bottom);
bool in_rounded_rect(float x, float y, float left, float top, float right, float bottom,
                     float radius);
bool in_disc(float x, float y, float cx, float cy, float radius);

}  // namespace benchpaint
