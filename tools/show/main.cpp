// epd-show: puts a picture on the panel, whole or as a partial window, and the panel to sleep.
#include <iostream>
#include <string>
#include <vector>

#include "files/streams.h"
#include "tools/show/show.h"

int main(int argc, char** argv) {
  epdfile::start_tool();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return epdfile::exit_status(epdshow::run(args, std::cout, std::cerr), "epd-show");
}
