// epd-image: converts PNG pictures into the panel's plane bitmaps and clock glyphs.
#include <iostream>
#include <string>
#include <vector>

#include "tools/image/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return epdimg::run(args, std::cout, std::cerr);
}
