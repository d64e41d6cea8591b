// Shows a picture file (PNG, JPEG or PNM) on the panel: show_png PICTURE
//
// A picture of the panel's size (250 x 122, or 122 x 250 upright) is taken as it is; any
// other is scaled to fit, keeping its shape, on white. Its colours are dithered into the
// panel's white, black and red.
#include <cstdio>

#include "epaper213/epd/2in13_epd.h"
#include "epaper213/tools/image/image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_png PICTURE\n");
    return 2;
  }
  epdimg::Planes planes;
  try {
    const epdimg::PanelPicture picture =
        epdimg::read_panel_picture(argv[1], {epdimg::Scaling::kFit});
    planes = epdimg::to_planes(epdimg::panel_inks(picture, epdimg::Dither::kFloydSteinberg));
  } catch (const epdimg::ImageError& e) {
    std::fprintf(stderr, "show_png: %s: %s\n", argv[1], e.what());
    return 1;
  }

  EPD_GPIO_Init();
  // The converter's planes go in with the full initialisation and the full refresh.
  EPD_HW_Init();
  EPD_WhiteScreen_ALL(planes.black.data(), planes.red.data());
  EPD_DeepSleep();
  return 0;
}
