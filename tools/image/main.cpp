// epd-image: converts PNG pictures into the panel's plane bitmaps and clock glyphs.
#include <iostream>
#include <string>
#include <vector>

#include "files/streams.h"
#include "tools/image/cli.h"

int main(int argc, char** argv) {
  epdfile::start_tool();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return epdfile::exit_status(epdimg::run(args, std::cout, std::cerr), "epd-image");
}
