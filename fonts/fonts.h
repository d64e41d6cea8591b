/* Five fixed-pitch bitmap fonts for the character codes 32 to 126. A glyph is `height` rows
 * of (width + 7) / 8 bytes, most significant bit leftmost, 1 for ink. */
#ifndef EPD_FONTS_FONTS_H
#define EPD_FONTS_FONTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  const uint8_t* table; /* 95 glyphs, code 32 first */
  uint16_t width;       /* glyph width in pixels, also the step along a line */
  uint16_t height;      /* glyph height in pixels, also the step between lines */
} FontRecord;

extern const uint8_t Font8_Table[760];
extern const uint8_t Font12_Table[1140];
extern const uint8_t Font16_Table[3040];
extern const uint8_t Font20_Table[3800];
extern const uint8_t Font24_Table[6840];

extern const FontRecord Font8;
extern const FontRecord Font12;
extern const FontRecord Font16;
extern const FontRecord Font20;
extern const FontRecord Font24;

#ifdef __cplusplus
}
#endif

#endif /* EPD_FONTS_FONTS_H */
