#include "python/native/commands.h"

#include <pybind11/pybind11.h>

#include <iostream>

#include "tools/image/cli.h"
#include "tools/show/show.h"

namespace epdpy {
namespace {

// epd-show keeps its own time (--timeout); the session's watch looks for signals alone.
constexpr std::chrono::hours kNoTimeout{24 * 365};

}  // namespace

int run_show(const std::vector<std::string>& args, BoardKind board) {
  Session session(board);
  int status = 0;
  session.run([&] { status = epdshow::run(args, std::cout, std::cerr); }, kNoTimeout);
  return status;
}

int run_image(const std::vector<std::string>& args) {
  const pybind11::gil_scoped_release released;
  return epdimg::run(args, std::cout, std::cerr);
}

}  // namespace epdpy
