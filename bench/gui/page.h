// The demo's drawing page, composed on the canvas that the caller has set up.
#ifndef EPD_BENCH_GUI_PAGE_H
#define EPD_BENCH_GUI_PAGE_H

namespace bench_gui {

// A white page, then the dots, lines, rectangles and circles.
void DrawPageShapes();
// The same, then the four strings.
void DrawPage();

}  // namespace bench_gui

#endif  // EPD_BENCH_GUI_PAGE_H
