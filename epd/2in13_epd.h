/* The panel driver: the board link, the panel's initialisation and refresh sequences,
 * full-frame transfers and partial windows for the 2.13-inch 122 x 250 three-colour panel.
 * Plain functions over the board library; no state is kept between calls, and every call
 * returns once the panel has finished what it was asked to do. */
#ifndef EPD_2IN13_EPD_H
#define EPD_2IN13_EPD_H

#include <stdint.h>

#include "epaper213/panel/facts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Board link ---- */

/* Sets up the board library, the four lines and the SPI channel; call once, first. */
void EPD_GPIO_Init(void);
/* Sends one command byte (data/command low), framed by its own chip-select cycle. */
void Epaper_Write_Command(uint8_t command);
/* Sends one data byte (data/command high), framed by its own chip-select cycle. */
void Epaper_Write_Data(uint8_t value);
/* Reads the busy line until it reads 0; warns once on standard error after 60 s. */
void Epaper_READBUSY(void);
/* A counted pause of `units` x 12000 empty loop passes; not a timed sleep. */
void delay_xms(uint32_t units);

/* ---- Initialisation, refresh, sleep and the white screen ---- */

/* Full initialisation: before EPD_WhiteScreen_ALL, EPD_SetRAMValue_BaseMap and windows. */
void EPD_HW_Init(void);
/* Fast initialisation: before EPD_WhiteScreen_ALL_Fast (and EPD_WhiteScreen_White). */
void EPD_HW_Init_Fast(void);
/* Drawing initialisation: before EPD_Display of the canvas planes. */
void EPD_HW_Init_GUI(void);
/* Refresh triggers (0x22 with the control byte, 0x20, busy wait): full 0xF7, fast 0xC7,
 * base map 0xF4, partial 0xFF. The transfers below call them; a caller rarely needs to. */
void EPD_Update(void);
void EPD_Update_Fast(void);
void EPD_Update_BaseMap(void);
void EPD_Part_Update(void);
/* Puts the panel into deep sleep (0x10 0x01); only the next initialisation wakes it. */
void EPD_DeepSleep(void);
/* Fills the black memory white and the red memory empty, and shows it (full refresh). */
void EPD_WhiteScreen_White(void);

/* ---- Full-frame transfers of two plane bitmaps (250 rows x 16 bytes each) ---- */

/* The canvas planes as they are (red inverted), then the full refresh; after
 * EPD_HW_Init_GUI. */
void EPD_Display(const uint8_t* black_data, const uint8_t* red_data);
/* A converter picture with the six-pixel alignment, then the full refresh; after
 * EPD_HW_Init. */
void EPD_WhiteScreen_ALL(const uint8_t* black_data, const uint8_t* red_data);
/* A converter picture with the six-pixel alignment, then the fast refresh; after
 * EPD_HW_Init_Fast. */
void EPD_WhiteScreen_ALL_Fast(const uint8_t* black_data, const uint8_t* red_data);
/* A converter picture with the alignment, the base-map refresh, then the black picture
 * into the red memory too, so that partial windows compare against it; after EPD_HW_Init. */
void EPD_SetRAMValue_BaseMap(const uint8_t* black_data, const uint8_t* red_data);

/* ---- Partial windows of the black memory, after EPD_SetRAMValue_BaseMap ---- */

/* One window: where it lies and the picture that fills it. The picture is `part_rows` rows
 * of `part_columns` / 8 bytes, sent unchanged (1 white, 0 black). */
typedef struct {
  uint32_t x_start;         /* pixel column on the 122-pixel axis, used in whole bytes */
  uint32_t y_start;         /* first row on the 250-row axis */
  const uint8_t* part_data; /* part_rows x part_columns / 8 bytes */
} EPD_Window;

/* Writes `count` windows of one size under one reset pulse, then one partial refresh. */
void EPD_Dis_Part_Windows(const EPD_Window* windows, uint32_t count, uint32_t part_rows,
                          uint32_t part_columns);
/* EPD_Dis_Part_Windows, then the same windows into the red memory (no refresh), so that the
 * next partial refresh compares against what the panel shows and leaves no pixel of an
 * earlier window behind, on every controller. Needs EPD_SetRAMValue_BaseMap first. */
void EPD_Dis_Part_Synced(const EPD_Window* windows, uint32_t count, uint32_t part_rows,
                         uint32_t part_columns);
/* A window with a size of its own. */
typedef struct {
  uint32_t x_start;         /* pixel column on the 122-pixel axis, used in whole bytes */
  uint32_t y_start;         /* first row on the 250-row axis */
  const uint8_t* part_data; /* part_rows x part_columns / 8 bytes */
  uint32_t part_rows;
  uint32_t part_columns; /* a multiple of 8 */
} EPD_Sized_Window;
/* EPD_Dis_Part_Synced for windows of their own sizes: all under one partial refresh. */
void EPD_Dis_Part_Synced_Sized(const EPD_Sized_Window* windows, uint32_t count);
/* One window and a partial refresh: EPD_Dis_Part_Windows with a single window. */
void EPD_Dis_Part(uint32_t x_start, uint32_t y_start, const uint8_t* part_data, uint32_t part_rows,
                  uint32_t part_columns);
/* Five windows and one partial refresh, the clock's call. Each window's rows start one
 * above its y_start, so its Y window spans part_rows + 1 rows (a y_start of at least 1). */
void EPD_Dis_Part_myself(uint32_t x_start1, uint32_t y_start1, const uint8_t* part_data1,
                         uint32_t x_start2, uint32_t y_start2, const uint8_t* part_data2,
                         uint32_t x_start3, uint32_t y_start3, const uint8_t* part_data3,
                         uint32_t x_start4, uint32_t y_start4, const uint8_t* part_data4,
                         uint32_t x_start5, uint32_t y_start5, const uint8_t* part_data5,
                         uint32_t part_rows, uint32_t part_columns);

#ifdef __cplusplus
}
#endif

#endif /* EPD_2IN13_EPD_H */
