// epd-first-light: the test card on a newly wired panel, and what to check if it stays blank.
#include <iostream>
#include <string>
#include <vector>

#include "tools/first_light/first_light.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return epdfirst::run(args, std::cout, std::cerr);
}
