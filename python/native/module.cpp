// The native side of the Python package epaper213 (python/epaper213): the converter, the
// driver on the board chosen at run time, the refresh policy, and the programs' command
// lines. The package hands it Pillow's pixels as bytes, and its keyword arguments as the
// options of epd-show they stand for (request.h); it makes pictures of what comes back.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>

#include "python/native/commands.h"
#include "python/native/panel.h"
#include "python/native/pictures.h"
#include "python/native/request.h"
#include "tools/image/args.h"

namespace py = pybind11;

namespace {

using Options = std::vector<std::string>;

// The mode fixes how many bytes one pixel takes when the size of the data is checked later: 1 for
// L, 3 for RGB, 4 for RGBA. Another mode ends as a ValueError in Python.
epdimg::PixelFormat pixel_format(const std::string& mode) {
  if (mode == "L") {
    return epdimg::PixelFormat::kGrey;
  }
  if (mode == "RGB") {
    return epdimg::PixelFormat::kRgb;
  }
  if (mode == "RGBA") {
    return epdimg::PixelFormat::kRgba;
  }
  throw std::invalid_argument("pixels come in mode L, RGB or RGBA, not " + mode);
}

// Pillow's pixels, read in place: the bytes object outlives the call.
epdpy::Pixels pixels_of(const py::bytes& bytes, int width, int height, const std::string& mode) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  // Asking for the length too lets the pixels hold zero bytes. The pointer is into the object's
  // own buffer, so the view returned below must not be kept after the call.
  PyBytes_AsStringAndSize(bytes.ptr(), &data, &size);
  return {width, height, pixel_format(mode),
          std::string_view(data, static_cast<std::size_t>(size))};
}

// Takes back what ink_indices gives: one byte a pixel, row after row, 250 x 122 = 30500 bytes.
// Both the length and each value are checked, since the inks go on to to_planes as enum values.
epdimg::InkImage inks_of(const py::bytes& indices) {
  const std::string text = indices;
  epdimg::InkImage inks(epdimg::kLandscapeWidth, epdimg::kLandscapeHeight);
  if (text.size() != inks.pixels.size()) {
    throw std::invalid_argument("a picture of the panel has " + std::to_string(inks.pixels.size()) +
                                " ink indices, not " + std::to_string(text.size()));
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast comes first because char may be signed: byte 0xFF would compare as -1 and pass,
    // where as 255 it is refused.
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

// A conversion with the GIL released: the caller's bytes object keeps the pixels.
template <typename Convert>
epdpy::Converted without_gil(Convert convert) {
  // The guard lives until the result is built, and takes the GIL back on an exception too. The
  // conversion passed in must therefore touch no Python object; it works on a view and on parsed
  // options.
  const py::gil_scoped_release released;
  return convert();
}

// The inks of a whole picture, and the warning of a conversion that lost it.
py::tuple convert(const py::bytes& bytes, int width, int height, const std::string& mode,
                  const Options& options) {
  const epdpy::Pixels pixels = pixels_of(bytes, width, height, mode);
  const epdshow::Options request = epdpy::request(options);
  const epdpy::Converted c = without_gil([&] { return epdpy::convert(pixels, request); });
  return py::make_tuple(py::bytes(epdpy::ink_indices(c.inks)), c.warning);
}

py::tuple planes(const py::bytes& indices) {
  const epdimg::Planes planes = epdimg::to_planes(inks_of(indices));
  return py::make_tuple(plane_bytes(planes.black), plane_bytes(planes.red));
}

py::dict report_of(const EPD_Update_Report& report) {
  // The enum values of the report index these two tables directly, so the entries must keep the
  // order of the driver's enums, and a new value there needs a new entry here.
  static const char* const kRefreshes[] = {"none", "partial", "full", "deferred"};
  static const char* const kReasons[] = {"", "unknown", "red", "area", "count", "age"};
  char text[256];
  EPD_Describe_Update(&report, text, sizeof text);
  py::list windows;
  for (std::uint32_t i = 0; i < report.window_count; ++i) {
    const EPD_Area& a = report.windows[i];
    windows.append(py::make_tuple(a.x, a.y, a.width, a.height));
  }
  py::dict d;
  d["refresh"] = kRefreshes[report.refresh];
  d["reason"] = kReasons[report.reason];
  d["windows"] = windows;
  d["changed_pixels"] = report.changed_pixels;
  d["window_bytes"] = report.window_bytes;
  d["wait_s"] = report.wait_s;
  d["partial_count"] = report.partial_count;
  d["since_full_s"] = report.since_full_s;
  d["text"] = std::string(text);
  return d;
}

// A Panel until it is closed.
class OpenPanel {
 public:
  // Only the timeout is taken from these options, for the set-up. Later calls bring their own
  // options, and nothing from here carries over to them.
  OpenPanel(const std::string& board, const Options& options, const std::string& state)
      : panel_(std::make_unique<epdpy::Panel>(epdpy::board_kind(board),
                                              epdpy::request(options).timeout, state)) {}

  std::string board() { return epdpy::board_name(open().board()); }

  // A whole picture or a window, as the options say; returns the conversion's warning.
  std::string show(const py::bytes& bytes, int width, int height, const std::string& mode,
                   const Options& options) {
    const epdpy::Pixels pixels = pixels_of(bytes, width, height, mode);
    const epdshow::Options request = epdpy::request(options);
    // A window picture keeps its own size and is placed by panel_window; request.fast plays no
    // part in it. In both branches the conversion ends before the driver is called, so a picture
    // that is refused leaves the panel and the state file untouched.
    if (request.window) {
      const epdpy::Converted c =
          without_gil([&] { return epdpy::convert_window(pixels, request); });
      open().show_window(epdshow::panel_window(c.inks, *request.window), request.timeout);
      return c.warning;
    }
    const epdpy::Converted c = without_gil([&] { return epdpy::convert(pixels, request); });
    open().show(epdimg::to_planes(c.inks), request.fast, request.timeout);
    return c.warning;
  }

  py::tuple update(const py::bytes& bytes, int width, int height, const std::string& mode,
                   const Options& options) {
    const epdpy::Pixels pixels = pixels_of(bytes, width, height, mode);
    const epdshow::Options request = epdpy::request(options);
    const epdpy::Converted c = without_gil([&] { return epdpy::convert(pixels, request); });
    const EPD_Update_Report report =
        open().update(epdimg::to_planes(c.inks), request.policy, request.timeout);
    return py::make_tuple(report_of(report), c.warning);
  }

  void clear(const Options& options) { open().clear(epdpy::request(options).timeout); }

  std::optional<py::bytes> frame() {
    // py::bytes is needed: pybind11 would turn a std::string into a str. No frame, as on the Linux
    // board, becomes None.
    const std::optional<std::string> frame = open().frame();
    return frame ? std::optional<py::bytes>(py::bytes(*frame)) : std::nullopt;
  }
  std::optional<std::string> reports() { return open().reports(); }
  // What was said of the state file since the last call, for a warning.
  std::string note() { return open().take_note(); }

  // Destroying the Panel ends its Session, which frees the place for another one in the process. A
  // second close finds nothing and does nothing.
  void close() { panel_.reset(); }
  bool closed() const { return !panel_; }

 private:
  // The way to the panel for the methods above, so that after close() each of them raises instead
  // of following a null pointer; close() and closed() work without it.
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
    // Rethrown to sort it by type. What no clause below catches leaves this function and goes on
    // to pybind11's other translators.
    std::rethrow_exception(error);
  } catch (const epdimg::ImageError& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const epdpy::BoardFailure& e) {
    // BoardFailure and WaitTimedOut derive from std::runtime_error, so without their own clauses
    // they would reach Python as a RuntimeError.
    PyErr_SetString(PyExc_OSError, e.what());
  } catch (const epdpy::WaitTimedOut& e) {
    PyErr_SetString(PyExc_TimeoutError, e.what());
  }
}

template <typename T, std::size_t N>
py::tuple names_of(const epdimg::Named<T> (&named)[N]) {
  py::list names;
  for (const epdimg::Named<T>& n : named) {
    names.append(n.name);
  }
  return py::tuple(names);
}

py::tuple ink_colours() {
  py::list colours;
  // The order is that of the Ink values 0, 1 and 2, because the bytes of ink_indices serve as
  // indices into this palette.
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
  m.attr("INKS") = ink_colours();
  m.attr("DITHERS") = names_of(epdimg::kDitherNames);
  m.attr("GRAVITIES") = names_of(epdimg::kGravityNames);
  m.attr("DEFAULT_BOARD") = EPD_PYTHON_DEFAULT_BOARD;
  m.attr("DEFAULT_TIMEOUT") = static_cast<double>(epdshow::kDefaultTimeout.count());

  // The py::arg names are what Python callers may pass as keywords; renaming one breaks such
  // calls.
  m.def("convert", &convert, py::arg("pixels"), py::arg("width"), py::arg("height"),
        py::arg("mode"), py::arg("options"),
        "Ink indices (250 x 122 bytes) of a picture, and a warning or ''.");
  m.def("planes", &planes, py::arg("inks"), "The black and red planes of 250 x 122 ink indices.");
  // The board's name is checked before the command runs, so an unknown one is a ValueError and not
  // an exit status.
  m.def(
      "run_show",
      [](const std::vector<std::string>& args, const std::string& board) {
        return epdpy::run_show(args, epdpy::board_kind(board));
      },
      py::arg("args"), py::arg("board"), "epd-show with these arguments: its exit status.");
  m.def("run_image", &epdpy::run_image, py::arg("args"),
        "epd-image with these arguments: its exit status.");

  // The methods are bound without a GIL guard, since Session::run expects the GIL held and
  // releases it itself. Dropping the last reference to the Python object destroys the OpenPanel,
  // which closes the panel as close() does.
  py::class_<OpenPanel>(m, "Panel")
      .def(py::init<const std::string&, const Options&, const std::string&>(), py::arg("board"),
           py::arg("options"), py::arg("state"))
      .def_property_readonly("board", &OpenPanel::board)
      .def_property_readonly("closed", &OpenPanel::closed)
      .def("show", &OpenPanel::show, py::arg("pixels"), py::arg("width"), py::arg("height"),
           py::arg("mode"), py::arg("options"))
      .def("update", &OpenPanel::update, py::arg("pixels"), py::arg("width"), py::arg("height"),
           py::arg("mode"), py::arg("options"))
      .def("clear", &OpenPanel::clear, py::arg("options"))
      .def("frame", &OpenPanel::frame)
      .def("reports", &OpenPanel::reports)
      .def("note", &OpenPanel::note)
      .def("close", &OpenPanel::close);
}
