// cairo as a peer: an image surface of format A1 with antialiasing off, the form of cairo
// closest to a one-bit panel.
#include <cmath>

#include "bench/gui/filled_shapes.h"

#if defined(EPD_BENCH_CAIRO)
#include <cairo.h>
#endif

namespace epdbench {

#if defined(EPD_BENCH_CAIRO)

namespace {

class CairoFiller final : public Filler {
 public:
  explicit CairoFiller(const FilledShapes& shapes)
      : shapes_(shapes),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_A1, 250, 122)),
        cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  }
  ~CairoFiller() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoFiller(const CairoFiller&) = delete;
  CairoFiller& operator=(const CairoFiller&) = delete;

  void fill_boxes() override {
    for (const Box& b : shapes_.boxes) {
      cairo_rectangle(cr_, b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
      cairo_fill(cr_);
    }
  }
  // Around the pixel's centre, reaching the centres of the pixels r away.
  void fill_discs() override {
    for (const Disc& d : shapes_.discs) {
      cairo_arc(cr_, d.cx + 0.5, d.cy + 0.5, d.r + 0.5, 0, 2 * M_PI);
      cairo_fill(cr_);
    }
  }

 private:
  const FilledShapes& shapes_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace

std::unique_ptr<Filler> cairo_filler(const FilledShapes& shapes, std::string&) {
  return std::make_unique<CairoFiller>(shapes);
}

#else

std::unique_ptr<Filler> cairo_filler(const FilledShapes&, std::string& why_not) {
  why_not = EPD_BENCH_CAIRO_MISSING;
  return nullptr;
}

#endif

}  // namespace epdbench
