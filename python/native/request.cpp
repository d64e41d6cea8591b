#include "python/native/request.h"

namespace epdpy {

epdshow::Options request(const std::vector<std::string>& options) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--", "picture"});  // the picture is in memory; nothing reads it
  return epdshow::parse(args);
}

}  // namespace epdpy
