// Pillow as a peer: ImageDraw on an image of mode "1", called from Python as its users call
// it, in an interpreter embedded in this process so that it runs beside the others.
#include "bench/gui/filled_shapes.h"

#if defined(EPD_BENCH_PILLOW)
#include <pybind11/embed.h>
#endif

namespace epdbench {

#if defined(EPD_BENCH_PILLOW)

namespace {

namespace py = pybind11;

constexpr const char* kPillowLoops = R"(
from PIL import Image, ImageDraw
canvas = Image.new("1", (250, 122), 1)
draw = ImageDraw.Draw(canvas)

def fill_boxes(boxes):
    for box in boxes:
        draw.rectangle(box, fill=0)

def fill_discs(discs):
    for disc in discs:
        draw.ellipse(disc, fill=0)
)";

class PillowFiller final : public Filler {
 public:
  explicit PillowFiller(const FilledShapes& shapes) {
    py::exec(kPillowLoops, scope_);
    fill_boxes_ = scope_["fill_boxes"];
    fill_discs_ = scope_["fill_discs"];
    for (const Box& b : shapes.boxes) {
      boxes_.append(py::make_tuple(b.x0, b.y0, b.x1, b.y1));
    }
    // An ellipse takes its bounding box, ends included.
    for (const Disc& d : shapes.discs) {
      discs_.append(py::make_tuple(d.cx - d.r, d.cy - d.r, d.cx + d.r, d.cy + d.r));
    }
  }

  void fill_boxes() override { fill_boxes_(boxes_); }
  void fill_discs() override { fill_discs_(discs_); }

 private:
  py::scoped_interpreter interpreter_;
  py::dict scope_ = py::globals();
  py::object fill_boxes_;
  py::object fill_discs_;
  py::list boxes_;
  py::list discs_;
};

}  // namespace

std::unique_ptr<Filler> pillow_filler(const FilledShapes& shapes, std::string& why_not) {
  try {
    return std::make_unique<PillowFiller>(shapes);
  } catch (const std::exception& e) {
    why_not = std::string("Pillow did not load: ") + e.what();
    return nullptr;
  }
}

#else

std::unique_ptr<Filler> pillow_filler(const FilledShapes&, std::string& why_not) {
  why_not = EPD_BENCH_PILLOW_MISSING;
  return nullptr;
}

#endif

}  // namespace epdbench
