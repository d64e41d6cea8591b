/* The drawing page: dots, lines, rectangles, a circle, a red disc and four strings, composed
 * on the canvas planes. The canvas must be set up with Image_Init first. */
#ifndef EPD_DEMO_PAGE_H
#define EPD_DEMO_PAGE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Clears the canvas and draws the page's shapes. */
void demo_draw_page_shapes(void);

/* Clears the canvas and draws the whole page: the shapes, then the four strings. */
void demo_draw_page(void);

#ifdef __cplusplus
}
#endif

#endif /* EPD_DEMO_PAGE_H */
