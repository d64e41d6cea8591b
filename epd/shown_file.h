/* What the refresh policy knows of the panel (EPD_Shown) in a file, for a program that runs
 * once for each picture (from cron, a timer or a script): EPD_Shown_Load before
 * EPD_Display_Changes, EPD_Shown_Save after it. The file is text with a version line and a
 * check line, written whole or not at all; one that is not such a file, or one damaged
 * since, is refused. C-callable; the library behind it is C++ and allocates, unlike the
 * driver's. */
#ifndef EPD_SHOWN_FILE_H
#define EPD_SHOWN_FILE_H

#include <stdint.h>

#include "epaper213/epd/refresh_policy.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  EPD_SHOWN_FILE_READ = 0,      /* what the file says was taken */
  EPD_SHOWN_FILE_NONE = 1,      /* no such file: nothing is known */
  EPD_SHOWN_FILE_REFUSED = -1,  /* nothing is known; `problem` says why in a few words */
  EPD_SHOWN_FILE_NOT_KEPT = -2, /* the file cannot be written; `problem` says why */
};

/* Imports what the file says (EPD_Shown_Import; nothing known when there is no file or it
 * is refused), then rewrites the file as knowing nothing of the panel, so that a run that
 * ends half way (killed, or stuck on a busy panel) leaves a full refresh to the next one.
 * EPD_SHOWN_FILE_NOT_KEPT: that rewrite failed, and the caller should send nothing, for
 * what it sends could not be remembered. `problem` may be NULL. */
int EPD_Shown_Load(const char* path, char* problem, uint32_t problem_size);
/* Writes what the library knows now (EPD_Shown_Export): 0, or EPD_SHOWN_FILE_NOT_KEPT. */
int EPD_Shown_Save(const char* path, char* problem, uint32_t problem_size);

/* The same, by hand: reads the file into `shown` (empty unless EPD_SHOWN_FILE_READ);
 * `problem` (may be NULL) gets why it was refused. */
int EPD_Shown_Read(const char* path, EPD_Shown* shown, char* problem, uint32_t problem_size);

/* Writes `shown` to the file, whole or not at all: 0, or EPD_SHOWN_FILE_NOT_KEPT with
 * `problem` (may be NULL) saying why ("cannot write: No space left on device"); the old
 * file is then as it was. */
int EPD_Shown_Write(const char* path, const EPD_Shown* shown, char* problem, uint32_t problem_size);

#ifdef __cplusplus
}
#endif

#endif /* EPD_SHOWN_FILE_H */
