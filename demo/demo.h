/* The demo program's run: the banner, the board set-up and the stages, in order. */
#ifndef EPD_DEMO_DEMO_H
#define EPD_DEMO_DEMO_H

#ifdef __cplusplus
extern "C" {
#endif

/* The whole run; returns the exit status (always 0). */
int demo_main(void);

/* The stages, each from its initialisation to its closing pause. */
void demo_fast_picture_stage(void);
void demo_full_picture_stage(void);
void demo_counter_stage(void);
void demo_blank_stage(void);
void demo_drawing_stage(void);
void demo_closing_stage(void);

#ifdef __cplusplus
}
#endif

#endif /* EPD_DEMO_DEMO_H */
