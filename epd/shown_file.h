/* What the refresh policy knows of the panel (EPD_Shown) in a file, for a program that runs
 * once for each picture (from cron, a timer or a script): read and imported before
 * EPD_Display_Changes, exported and written after it. The file is text with a version line
 * and a check line, written whole or not at all; one that is not such a file, or one
 * damaged since, is refused. C-callable; the library behind it is C++ and allocates, unlike
 * the driver's. */
#ifndef EPD_SHOWN_FILE_H
#define EPD_SHOWN_FILE_H

#include <stdint.h>

#include "epaper213/epd/refresh_policy.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  EPD_SHOWN_FILE_READ = 0,     /* `shown` holds what the file says */
  EPD_SHOWN_FILE_NONE = 1,     /* no such file: `shown` is empty (nothing known) */
  EPD_SHOWN_FILE_REFUSED = -1, /* `shown` is empty; `problem` says why in a few words */
};

/* Reads the file into `shown`; `problem` (may be NULL) gets why it was refused. */
int EPD_Shown_Read(const char* path, EPD_Shown* shown, char* problem, uint32_t problem_size);

/* Writes `shown` to the file, whole or not at all: 0, or -1 with `problem` (may be NULL)
 * saying why ("cannot write: No space left on device"); the old file is then as it was. */
int EPD_Shown_Write(const char* path, const EPD_Shown* shown, char* problem, uint32_t problem_size);

#ifdef __cplusplus
}
#endif

#endif /* EPD_SHOWN_FILE_H */
