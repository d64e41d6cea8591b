// Four numbers worked on at once, in the compiler's vector types, for loops over many colours.
// Each lane takes the same operations in the same order as the code for one number does, and
// IEEE arithmetic gives each operation the same bits whether it is done alone or in a vector:
// so a lane's result is exactly the one-number result, on every processor (the converter is
// built without fused multiply-adds for the same reason). Branches become masks: both sides
// are worked out and each lane keeps its own.
#pragma once

#include <cstdint>

namespace epdimg::lanes {

inline constexpr int kLanes = 4;

using Floats = float __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));  // all ones where true
// Doubles come two to a vector, the most that every processor's vectors hold.
using Doubles = double __attribute__((vector_size(16)));
using Bits = std::uint64_t __attribute__((vector_size(16)));

// `a` where `m` holds, else `b`.
inline Floats select(Mask m, Floats a, Floats b) {
  return reinterpret_cast<Floats>((m & reinterpret_cast<Mask>(a)) |
                                  (~m & reinterpret_cast<Mask>(b)));
}

inline Mask select(Mask m, Mask a, Mask b) {
  return (m & a) | (~m & b);
}

// Whether `m` holds in every lane: as two halves, where a processor takes out each in one step.
inline bool all(Mask m) {
  const Bits halves = reinterpret_cast<Bits>(m);
  return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

}  // namespace epdimg::lanes
