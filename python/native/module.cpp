// The native side of the Python package epaper213 (python/epaper213): the converter, the
// driver on the board chosen at run time, and the programs' command lines. The package
// hands it Pillow's pixels as bytes and makes pictures of what it returns.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>

#include "python/native/commands.h"
#include "python/native/panel.h"
#include "python/native/pictures.h"
#include "tools/image/args.h"
#include "tools/show/show.h"

namespace py = pybind11;

namespace {

using epdpy::BoardKind;

std::chrono::milliseconds milliseconds(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    throw std::invalid_argument("timeout takes a number of seconds above 0, not " +
                                py::repr(py::float_(seconds)).cast<std::string>());
  }
  return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

epdpy::RgbaPixels rgba(const py::bytes& bytes, int width, int height) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  PyBytes_AsStringAndSize(bytes.ptr(), &data, &size);
  return {width, height, std::string_view(data, static_cast<std::size_t>(size))};
}

epdimg::InkImage inks_of(const py::bytes& indices, int width, int height) {
  const std::string text = indices;
  if (text.size() != static_cast<std::size_t>(width) * height) {
    throw std::invalid_argument("a picture of " + std::to_string(width) + " x " +
                                std::to_string(height) + " needs as many ink indices, not " +
                                std::to_string(text.size()));
  }
  epdimg::InkImage inks(width, height);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) > static_cast<int>(epdimg::Ink::kRed)) {
      throw std::invalid_argument("ink indices are 0 (white), 1 (black) or 2 (red)");
    }
    inks.pixels[i] = static_cast<epdimg::Ink>(text[i]);
  }
  return inks;
}

py::bytes plane_bytes(const epdimg::Plane& plane) {
  return {reinterpret_cast<const char*>(plane.data()), plane.size()};
}

// The inks of a whole picture and the warning of a conversion that lost it.
py::tuple convert(const py::bytes& pixels, int width, int height, bool fit,
                  const std::string& dither) {
  const epdpy::Framing framing{fit, epdimg::parse_dither(dither)};
  const epdpy::RgbaPixels picture = rgba(pixels, width, height);
  epdpy::Converted converted;
  {
    const py::gil_scoped_release released;
    converted = epdpy::convert(picture, framing);
  }
  return py::make_tuple(py::bytes(epdpy::ink_indices(converted.inks)), converted.warning);
}

// The same for a window, taken at its size.
py::tuple convert_window(const py::bytes& pixels, int width, int height,
                         const std::string& dither) {
  const epdimg::Dither how = epdimg::parse_dither(dither);
  const epdpy::RgbaPixels picture = rgba(pixels, width, height);
  epdpy::Converted converted;
  {
    const py::gil_scoped_release released;
    converted = epdpy::convert_window(picture, how);
  }
  return py::make_tuple(py::bytes(epdpy::ink_indices(converted.inks)), converted.warning);
}

py::tuple planes(const py::bytes& indices) {
  const epdimg::Planes planes =
      epdimg::to_planes(inks_of(indices, epdimg::kLandscapeWidth, epdimg::kLandscapeHeight));
  return py::make_tuple(plane_bytes(planes.black), plane_bytes(planes.red));
}

// A Panel until it is closed.
class OpenPanel {
 public:
  OpenPanel(const std::string& board, double timeout)
      : panel_(std::make_unique<epdpy::Panel>(epdpy::board_kind(board), milliseconds(timeout))) {}

  std::string board() { return epdpy::board_name(open().board()); }

  void show(const py::bytes& indices, bool fast, double timeout) {
    const epdimg::Planes planes =
        epdimg::to_planes(inks_of(indices, epdimg::kLandscapeWidth, epdimg::kLandscapeHeight));
    open().show(planes, fast, milliseconds(timeout));
  }

  void show_window(const py::bytes& indices, int width, int height, int x, int y, double timeout) {
    const epdshow::PanelWindow window =
        epdshow::panel_window(inks_of(indices, width, height), {x, y});
    open().show_window(window, milliseconds(timeout));
  }

  void clear(double timeout) { open().clear(milliseconds(timeout)); }
  void sleep(double timeout) { open().sleep(milliseconds(timeout)); }

  std::optional<py::bytes> frame() {
    const std::optional<std::string> frame = open().frame();
    return frame ? std::optional<py::bytes>(py::bytes(*frame)) : std::nullopt;
  }
  std::optional<std::string> reports() { return open().reports(); }

  void close() { panel_.reset(); }
  bool closed() const { return !panel_; }

 private:
  epdpy::Panel& open() {
    if (!panel_) {
      throw std::runtime_error("the panel is closed");
    }
    return *panel_;
  }

  std::unique_ptr<epdpy::Panel> panel_;
};

// The errors of this module's own as Python's; std::invalid_argument is a ValueError and
// std::runtime_error (a second Panel, a closed one) a RuntimeError as pybind11 has them.
void translate_errors(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const epdimg::ImageError& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const epdpy::BoardFailure& e) {
    PyErr_SetString(PyExc_OSError, e.what());
  } catch (const epdpy::WaitTimedOut& e) {
    PyErr_SetString(PyExc_TimeoutError, e.what());
  }
}

py::tuple dither_names() {
  py::list names;
  for (const epdimg::DitherName& d : epdimg::kDitherNames) {
    names.append(d.name);
  }
  return py::tuple(names);
}

py::tuple ink_colours() {
  py::list colours;
  for (epdimg::Ink ink : {epdimg::Ink::kWhite, epdimg::Ink::kBlack, epdimg::Ink::kRed}) {
    const epdimg::Srgb8 c = epdimg::ink_colour(ink);
    colours.append(py::make_tuple(c.r, c.g, c.b));
  }
  return py::tuple(colours);
}

}  // namespace

PYBIND11_MODULE(_native, m) {
  m.doc() = "The native side of epaper213: the converter, the driver and the boards.";
  py::register_exception_translator(translate_errors);

  m.attr("WIDTH") = epdimg::kLandscapeWidth;
  m.attr("HEIGHT") = epdimg::kLandscapeHeight;
  m.attr("PLANE_BYTES") = epdimg::kPlaneBytes;
  m.attr("INKS") = ink_colours();
  m.attr("DITHERS") = dither_names();
  m.attr("DEFAULT_BOARD") = EPD_PYTHON_DEFAULT_BOARD;
  m.attr("DEFAULT_TIMEOUT") = static_cast<double>(epdshow::kDefaultTimeout.count());

  m.def("convert", &convert, py::arg("rgba"), py::arg("width"), py::arg("height"), py::arg("fit"),
        py::arg("dither"),
        "Ink indices (250 x 122 bytes) of an RGBA picture, and a warning or ''.");
  m.def("convert_window", &convert_window, py::arg("rgba"), py::arg("width"), py::arg("height"),
        py::arg("dither"), "Ink indices of an RGBA picture at its own size, and a warning or ''.");
  m.def("planes", &planes, py::arg("inks"), "The black and red planes of 250 x 122 ink indices.");
  m.def(
      "run_show",
      [](const std::vector<std::string>& args, const std::string& board) {
        return epdpy::run_show(args, epdpy::board_kind(board));
      },
      py::arg("args"), py::arg("board"), "epd-show with these arguments: its exit status.");
  m.def("run_image", &epdpy::run_image, py::arg("args"),
        "epd-image with these arguments: its exit status.");

  py::class_<OpenPanel>(m, "Panel")
      .def(py::init<const std::string&, double>(), py::arg("board"), py::arg("timeout"))
      .def_property_readonly("board", &OpenPanel::board)
      .def_property_readonly("closed", &OpenPanel::closed)
      .def("show", &OpenPanel::show, py::arg("inks"), py::arg("fast"), py::arg("timeout"))
      .def("show_window", &OpenPanel::show_window, py::arg("inks"), py::arg("width"),
           py::arg("height"), py::arg("x"), py::arg("y"), py::arg("timeout"))
      .def("clear", &OpenPanel::clear, py::arg("timeout"))
      .def("sleep", &OpenPanel::sleep, py::arg("timeout"))
      .def("frame", &OpenPanel::frame)
      .def("reports", &OpenPanel::reports)
      .def("close", &OpenPanel::close);
}
