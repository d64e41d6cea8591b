// The programs the converter is timed against, each run as a user runs it on the same job:
// a picture in, a PNG of the panel's three inks out, scaled into the panel first (fitted on
// white) when the job asks.
//
//   ours            epd-image IN [--fit] --dither none|floyd -o OUT.png
//   ImageMagick     convert IN [-resize 250x122 -background white -gravity center
//                   -extent 250x122] -dither None|FloydSteinberg -remap PALETTE.png OUT.png
//   GraphicsMagick  gm convert -limit threads 4 IN [the same scaling] +dither|-dither
//                   -map PALETTE.png OUT.png (four threads, as a Raspberry Pi has)
//   Pillow          python3 pillow_job.py IN OUT FIT FLOYD: Image.open, ImageOps.pad on
//                   white, quantize to the three inks, save
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace epdbench {

struct Job {
  const char* name;
  const char* title;  // for the figures
  std::filesystem::path picture;
  bool fit;
  bool floyd;
};

class Peer {
 public:
  virtual ~Peer() = default;
  virtual const char* name() const = 0;
  // Why it cannot be run here; empty when it can.
  virtual std::string missing() const = 0;
  // The command line of a job, writing `out`.
  virtual std::vector<std::string> argv(const Job& job, const std::filesystem::path& out) const = 0;
  // What it is, for the record: its version.
  virtual std::string version() const = 0;
};

// The converter itself.
const Peer& ours();
// ImageMagick, GraphicsMagick and Pillow, each found on this machine or saying why not.
// `scratch` is where their palette and scripts may be written.
std::vector<const Peer*> peers(const std::filesystem::path& scratch);

// The Python that runs Pillow, for timing it within a process; empty without Pillow.
std::string pillow_python(const std::vector<const Peer*>& all);

// The panel's landscape size as the Magicks take it: "250x122".
std::string geometry();

}  // namespace epdbench
