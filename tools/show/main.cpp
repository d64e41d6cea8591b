// epd-show: puts a picture on the panel, whole or as a partial window, and the panel to sleep.
#include <iostream>
#include <string>
#include <vector>

#include "tools/show/show.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return epdshow::run(args, std::cout, std::cerr);
}
