/* The panel driver: the board link, the panel's initialisation and refresh sequences,
 * full-frame transfers and partial windows for the 2.13-inch 122 x 250 three-colour panel.
 * Plain functions over the board library; no state is kept between calls. */
#ifndef EPD_2IN13_EPD_H
#define EPD_2IN13_EPD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The panel's lines, in the board library's pin numbering. */
enum {
  PIN_CS = 10, /* chip select, low while a byte is sent */
  PIN_RST = 0, /* reset, low holds the panel in reset */
  PIN_DC = 6,  /* data/command: 0 command byte, 1 data byte */
  PIN_BUSY = 5 /* busy, high while the panel works */
};

/* The panel's geometry: 122 pixel columns (16 bytes a row in its memories) by 250 rows. */
enum { EPD_WIDTH = 122, EPD_HEIGHT = 250 };

/* Board link. */
void EPD_GPIO_Init(void);
void Epaper_Write_Command(uint8_t command);
void Epaper_Write_Data(uint8_t value);
void Epaper_READBUSY(void);
void delay_xms(uint32_t units);

/* Initialisation, refresh, sleep and the white screen. */
void EPD_HW_Init(void);
void EPD_HW_Init_Fast(void);
void EPD_HW_Init_GUI(void);
void EPD_Update(void);
void EPD_Update_Fast(void);
void EPD_Update_BaseMap(void);
void EPD_Part_Update(void);
void EPD_DeepSleep(void);
void EPD_WhiteScreen_White(void);

/* Full-frame transfers of two plane bitmaps of 250 rows x 16 bytes. */
void EPD_Display(const uint8_t* black_data, const uint8_t* red_data);
void EPD_WhiteScreen_ALL(const uint8_t* black_data, const uint8_t* red_data);
void EPD_WhiteScreen_ALL_Fast(const uint8_t* black_data, const uint8_t* red_data);
void EPD_SetRAMValue_BaseMap(const uint8_t* black_data, const uint8_t* red_data);

/* Partial windows of the black memory. */
void EPD_Dis_Part(uint32_t x_start, uint32_t y_start, const uint8_t* part_data, uint32_t part_rows,
                  uint32_t part_columns);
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
