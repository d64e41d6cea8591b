// Monochrome rasterising of the typewriter face into glyph cells.
#pragma once

#include <filesystem>
#include <memory>

#include "bitmap.h"
#include "font_cuts.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace fontgen {

class Rasterizer {
 public:
  // Throws std::runtime_error when FreeType cannot start or cannot open the face.
  explicit Rasterizer(const std::filesystem::path& face_path);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // The glyph of `code` scaled and placed into the cell of `cut`.
  Bitmap render(int code, const FontCut& cut);

 private:
  struct LibraryCloser {
    void operator()(FT_LibraryRec_* library) const;
  };
  struct FaceCloser {
    void operator()(FT_FaceRec_* face) const;
  };
  std::unique_ptr<FT_LibraryRec_, LibraryCloser> library_;
  std::unique_ptr<FT_FaceRec_, FaceCloser> face_;
};

}  // namespace fontgen
