// Built without libjpeg: a JPEG is refused with one line that says what the build lacks.
#include "tools/image/picture_read.h"

namespace epdimg {

void read_jpeg_rows(Input&, RowSink&) {
  throw ImageError("a JPEG file, and this build reads none (it was built without libjpeg)");
}

}  // namespace epdimg
