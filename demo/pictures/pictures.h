/* The demo's built-in pictures and clock glyphs, made by epd-image from the PNG files under
 * assets/.
 *
 * Full pictures are plane bitmaps: 250 rows of 16 bytes, byte 0 of a row holding pixel
 * columns 0 to 7 with the most significant bit the lowest column; in a black plane a 0 bit
 * is black, in a red plane a 0 bit is red. Glyphs are window pictures of 32 rows of 8 bytes
 * in the same bit order, 1 white and 0 black. */
#ifndef EPD_DEMO_PICTURES_PICTURES_H
#define EPD_DEMO_PICTURES_PICTURES_H

#ifdef __cplusplus
extern "C" {
#endif

/* The test card, shown with the fast refresh: black and red planes. */
extern const unsigned char gImage_0[4000];
extern const unsigned char gImage_1[4000];

/* The lighthouse, shown with the full refresh: black and red planes. */
extern const unsigned char gImage_2[4000];
extern const unsigned char gImage_3[4000];

/* The clock's base picture: black and red planes. The clock area (picture rows 41 to 218,
 * picture columns 34 to 97) is white in both. */
extern const unsigned char gImage_basemap0[4000];
extern const unsigned char gImage_basemap1[4000];

/* Digits 0 to 9, 256 bytes each: digit n begins at byte n * 256. */
extern const unsigned char Num[2560];

/* The clock's colon. */
extern const unsigned char gImage_numdot[256];

#ifdef __cplusplus
}
#endif

#endif /* EPD_DEMO_PICTURES_PICTURES_H */
