/* The refresh policy: shows a new picture with the least the panel needs to show it exactly.
 *
 * A full refresh flashes the panel for about 15 s and drives all three inks; a partial one
 * takes under half a second but drives black ink alone, and only where the black memory
 * differs from the red one (the previous picture). So EPD_Display_Changes compares each new
 * picture with what the panel shows and
 *   - sends nothing when nothing changed;
 *   - when only black and white changed and the panel holds the previous picture, sends
 *     synced partial windows over the changed pixels (EPD_Dis_Part_Synced_Sized), on the
 *     byte boundaries of the panel's 122-pixel axis: several where the changes lie apart and
 *     that sends fewer bytes, one where it does not;
 *   - makes a full refresh with its base map (EPD_SetRAMValue_BaseMap, so that partial
 *     ones can follow) when what the panel shows is not known (the first call after the
 *     program starts, or the panel may have lost power since), when red changed, when more
 *     than a share of the panel changed, after a number of partial refreshes since the last
 *     full one, and after an age since it.
 * It returns what it did and why, for the caller's log.
 *
 * What the panel shows is kept by the library, in memory; EPD_Shown_Export and
 * EPD_Shown_Import carry it from one run of a program to the next (epaper213/epd/shown_file.h
 * keeps it in a file). Time comes from the board's clock (board_time_ms), which runs on
 * virtual time on the emulated board.
 *
 * Plain functions over the library's own state; no dynamic allocation. */
#ifndef EPD_REFRESH_POLICY_H
#define EPD_REFRESH_POLICY_H

#include <stdint.h>

#include "epaper213/panel/facts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The policy ---- */

/* The defaults. A full refresh after 10 partial ones, and at least once a day, keeps the
 * panel's picture crisp; over half of the panel changed, a full refresh costs little more.
 * Three-colour panels are rated for a full refresh no more often than every three minutes. */
#define EPD_POLICY_FULL_EVERY 10               /* partial refreshes */
#define EPD_POLICY_FULL_AFTER_S (24 * 60 * 60) /* seconds since the last full refresh */
#define EPD_POLICY_FULL_ABOVE_PERCENT 50       /* of the panel's pixels changed */
#define EPD_POLICY_MIN_FULL_INTERVAL_S 180     /* seconds from one full refresh to the next */
#define EPD_POLICY_DEFAULTS                                                        \
  {                                                                                \
    EPD_POLICY_FULL_EVERY, EPD_POLICY_FULL_AFTER_S, EPD_POLICY_FULL_ABOVE_PERCENT, \
        EPD_POLICY_MIN_FULL_INTERVAL_S                                             \
  }

typedef struct {
  uint32_t full_every;         /* a full refresh after this many partial ones; 0: never */
  uint32_t full_after_s;       /* ... once this long has passed since the last; 0: never */
  uint32_t full_above_percent; /* ... when more of the panel's pixels changed; 100: never */
  /* No full refresh sooner than this after the last one; 0: no such limit.
   *
   * A full refresh that would come sooner is merged with a later update rather than waited
   * for: where a partial refresh can show the picture exactly (a full one was due only by
   * the count, the age or the share of the panel), the update is partial and the full
   * refresh comes with the first change after the interval; where it cannot (red changed),
   * nothing is sent, the picture is not taken as shown, and the next call, which compares
   * its own picture with what the panel still shows, shows both changes at once. Merging
   * never holds the caller: a dashboard keeps its pace, and a picture that a newer one
   * replaces within the interval never costs a full refresh of its own. A caller that must
   * see this picture calls again after wait_s (EPD_Update_Report). */
  uint32_t min_full_interval_s;
} EPD_Policy;

/* ---- What an update did ---- */

typedef enum {
  EPD_REFRESH_NONE,     /* nothing changed: nothing was sent */
  EPD_REFRESH_PARTIAL,  /* synced partial windows */
  EPD_REFRESH_FULL,     /* a full refresh with its base map */
  EPD_REFRESH_DEFERRED, /* a full refresh was needed sooner than the interval: nothing sent */
} EPD_Refresh;

/* Why a full refresh was made (or deferred, or held back for a partial one). */
typedef enum {
  EPD_REASON_NONE,    /* no rule asked for one */
  EPD_REASON_UNKNOWN, /* what the panel shows is not known */
  EPD_REASON_RED,     /* red changed, which a partial refresh cannot drive */
  EPD_REASON_AREA,    /* more than full_above_percent of the panel changed */
  EPD_REASON_COUNT,   /* full_every partial refreshes since the last full one */
  EPD_REASON_AGE,     /* full_after_s since the last full one */
} EPD_Reason;

/* At most this many partial windows under one refresh. */
#define EPD_MAX_WINDOWS 8

/* A rectangle of the picture in the landscape view, as the converter and the drawing page
 * lay it out: x to x + width - 1 from the left edge (plane rows), y to y + height - 1 from
 * the top (the bits of a plane row). */
typedef struct {
  uint16_t x, y, width, height;
} EPD_Area;

typedef struct {
  EPD_Refresh refresh;
  /* FULL or DEFERRED: why. PARTIAL: a full refresh that was due but held back by
   * min_full_interval_s (EPD_REASON_NONE when none was due). */
  EPD_Reason reason;
  uint32_t changed_pixels; /* that show another colour than before */
  uint32_t window_count;   /* PARTIAL: the windows, each on the panel's byte boundaries */
  EPD_Area windows[EPD_MAX_WINDOWS];
  uint32_t window_bytes;  /* PARTIAL: picture bytes of all windows, sent to each memory */
  uint32_t wait_s;        /* DEFERRED or held back: seconds until a full refresh may come */
  uint32_t partial_count; /* partial refreshes since the last full one, before this update */
  uint32_t since_full_s;  /* from the last full refresh to this update; 0: none, or unknown */
} EPD_Update_Report;

/* ---- Showing a picture ---- */

/* Shows the picture (two plane bitmaps in the converter's layout, as EPD_WhiteScreen_ALL
 * and EPD_SetRAMValue_BaseMap take them) by `policy` (NULL: the defaults) and tells what
 * it did in `report` (may be NULL). The board must be set up (EPD_GPIO_Init). A refresh
 * begins with the full initialisation, so the panel may be asleep; it is left awake, for
 * the caller to put to sleep. With nothing to send the panel is not touched. */
void EPD_Display_Changes(const uint8_t* black_data, const uint8_t* red_data,
                         const EPD_Policy* policy, EPD_Update_Report* report);

/* One line for a log, without a newline, into `text` of `size` bytes (cut short to fit):
 * "partial refresh: 2 windows, 512 bytes (40,2 64x16; 150,2 32x8)",
 * "full refresh: red changed", "nothing to refresh: the panel shows this picture", ... */
void EPD_Describe_Update(const EPD_Update_Report* report, char* text, uint32_t size);

/* ---- What the panel shows, from one run to the next ---- */

/* What the library believes the panel shows and holds, and its counters. */
typedef struct {
  uint8_t black[EPD_PLANE_BYTES]; /* the picture, as EPD_Display_Changes takes it */
  uint8_t red[EPD_PLANE_BYTES];
  uint32_t known;         /* 0: the panel shows something else, or nothing is known */
  uint32_t partial_count; /* partial refreshes since the last full one */
  uint64_t full_ms;       /* board_time_ms() of the last full refresh; 0: none */
  uint64_t shown_ms;      /* board_time_ms() of the last refresh of any kind */
} EPD_Shown;

/* Copies out what the library believes, and puts it back (in a later run of the program,
 * say). What is put back is taken as known only while the panel has stayed powered since
 * (board_powered_since_ms() is not after shown_ms) and the clock has not gone back. */
void EPD_Shown_Export(EPD_Shown* shown);
void EPD_Shown_Import(const EPD_Shown* shown);
/* What the panel shows is no longer known (the caller showed something by other calls):
 * the next update is a full refresh. The counters stay. */
void EPD_Shown_Forget(void);

#ifdef __cplusplus
}
#endif

#endif /* EPD_REFRESH_POLICY_H */
