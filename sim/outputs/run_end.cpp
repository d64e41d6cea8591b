/*
 * Prints the report that ends the run, lets the outputs finish, then leaves the process at once.
 */
#include "sim/outputs/run_end.h"

#include <cstdio>
#include <cstdlib>

namespace epdsim {

void RunEnd::reported(const Report& r) {
  if (!ends_run(r.kind)) {
    return;
  }
  std::fprintf(stderr, "epd-sim: at %.6f s %s. Stopping with status %d.\n",
               static_cast<double>(r.time_ns) / 1e9, describe(r).c_str(), kStuckStatus);
  finish_run_();
  std::fflush(nullptr);  // keep what the program printed
  // Runs no destructors or exit handlers and need not flush streams, hence the steps before it.
  std::_Exit(kStuckStatus);
}

}  // namespace epdsim
