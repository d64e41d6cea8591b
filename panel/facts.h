/* The panel's facts: its geometry, the lines it is wired to, its controller's command bytes
 * with their bit fields, and the colours of its three inks. The one place that spells them:
 * the driver sends these bytes, the emulated panel decodes them, the tools and the drawing
 * library lay pictures out in this geometry. Usable from C and C++. */
#ifndef EPD_PANEL_FACTS_H
#define EPD_PANEL_FACTS_H

/* ---- Geometry ------------------------------------------------------------------------ */

/* 122 pixel columns (the X axis, counted in byte columns by the controller) by 250 rows
 * (the Y axis). Each display memory holds 250 rows of 16 bytes; the last six bits of a row
 * are padding. Seen in landscape, as the drawing page and the converter lay pictures out,
 * the panel is 250 pixels wide and 122 high. */
#define EPD_WIDTH 122
#define EPD_HEIGHT 250
#define EPD_ROW_BYTES 16
#define EPD_PLANE_BYTES (EPD_ROW_BYTES * EPD_HEIGHT) /* 4000 */
#define EPD_LAST_ROW (EPD_HEIGHT - 1)                /* 249 */
#define EPD_LAST_BYTE_COLUMN (EPD_ROW_BYTES - 1)     /* 15 */
#define EPD_LANDSCAPE_WIDTH EPD_HEIGHT
#define EPD_LANDSCAPE_HEIGHT EPD_WIDTH
/* The padding bits of a row. Full pictures go into the memory with them first (the driver's
 * aligned transfers), so a picture's pixel column c lies at the panel's pixel column
 * c + EPD_ROW_PADDING, where partial windows are placed in whole bytes. */
#define EPD_ROW_PADDING (EPD_ROW_BYTES * 8 - EPD_WIDTH) /* 6 */

/* A row number goes to the controller as two bytes, low byte first; the controller keeps
 * nine bits of it. */
#define EPD_ROW_LOW(row) ((row)&0xFF)
#define EPD_ROW_HIGH(row) (((row) >> 8) & 0xFF)
#define EPD_ROW_BITS 0x1FF

/* ---- Lines ---------------------------------------------------------------------------- */

/* The panel's lines, in the board library's pin numbering, and its SPI link. */
#define PIN_CS 10  /* chip select: low while a byte is sent, high between bytes */
#define PIN_RST 0  /* reset: low holds the panel in reset */
#define PIN_DC 6   /* data/command: 0 command byte, 1 data byte */
#define PIN_BUSY 5 /* busy: high while the panel works */
/* Where a Raspberry Pi user finds the busy line: its GPIO number and its pin on the 40-pin
 * header, and the name every hint about it gives. */
#define EPD_PI_GPIO_BUSY 24
#define EPD_PI_HEADER_PIN_BUSY 18
#define EPD_TEXT_(x) #x
#define EPD_TEXT(x) EPD_TEXT_(x)
#define EPD_BUSY_LINE_GPIO "GPIO " EPD_TEXT(EPD_PI_GPIO_BUSY)
#define EPD_BUSY_LINE_HEADER "header pin " EPD_TEXT(EPD_PI_HEADER_PIN_BUSY)
#define EPD_BUSY_LINE_NAME                              \
  "BUSY (" EPD_BUSY_LINE_GPIO ", " EPD_BUSY_LINE_HEADER \
  "; board library pin " EPD_TEXT(PIN_BUSY) ")"
#define EPD_DC_COMMAND 0
#define EPD_DC_DATA 1

#define EPD_SPI_CHANNEL 0
#define EPD_SPI_CLOCK_HZ 8000000

/* The board library's numbers for a line's direction and pull, as the driver sets the lines
 * up (the three outputs, and busy an input with a pull-down) and the emulated board takes
 * them, and how many pin numbers it has: 0 to BOARD_PINS - 1. */
enum {
  BOARD_INPUT = 0,    /* pinMode: the pin reads */
  BOARD_OUTPUT = 1,   /* pinMode: the pin drives */
  BOARD_PUD_OFF = 0,  /* pullUpDnControl: no pull */
  BOARD_PUD_DOWN = 1, /* pullUpDnControl: weak pull to ground */
  BOARD_PUD_UP = 2,   /* pullUpDnControl: weak pull to the supply */
  BOARD_PINS = 64
};

/* ---- Commands and their data ---------------------------------------------------------- */

#define EPD_CMD_DRIVER_OUTPUT 0x01 /* 3 bytes: gate lines - 1 (low, high), scan order */
#define EPD_SCAN_DEFAULT 0x00

#define EPD_CMD_DEEP_SLEEP 0x10 /* 1 byte: the sleep mode */
#define EPD_SLEEP_MODES 0x03    /* any of these bits set enters deep sleep */
#define EPD_SLEEP_MODE_1 0x01   /* deep sleep, memories kept */

#define EPD_CMD_DATA_ENTRY 0x11 /* 1 byte: how the address counters step */
#define EPD_ENTRY_X_UP 0x01     /* X counts up (else down) */
#define EPD_ENTRY_Y_UP 0x02     /* Y counts up (else down) */
#define EPD_ENTRY_Y_FIRST 0x04  /* Y steps first (else X) */
#define EPD_ENTRY_BITS 0x07
#define EPD_ENTRY_X_DOWN_Y_UP EPD_ENTRY_Y_UP /* 0x02: the full and fast initialisations */
#define EPD_ENTRY_X_UP_Y_DOWN EPD_ENTRY_X_UP /* 0x01: the drawing initialisation */

#define EPD_CMD_SOFTWARE_RESET 0x12 /* no data: registers to their defaults */

#define EPD_CMD_TEMPERATURE_SENSOR 0x18 /* 1 byte: which sensor */
#define EPD_SENSOR_INTERNAL 0x80
#define EPD_SENSOR_POWER_UP 0x48 /* the setting after power-up */

#define EPD_CMD_WRITE_TEMPERATURE 0x1A /* 2 bytes: the temperature register */

#define EPD_CMD_MASTER_ACTIVATION 0x20 /* no data: run the update that 0x22 selected */

#define EPD_CMD_UPDATE_OPTIONS 0x21 /* 2 bytes: memory options, source output range */
#define EPD_RAM_AS_WRITTEN 0x00     /* both memories shown as written */
#define EPD_SOURCE_RANGE 0x80       /* the source outputs the full initialisation selects */

#define EPD_CMD_UPDATE_CONTROL 0x22 /* 1 byte: the update control byte, bits below */
#define EPD_UPDATE_CLOCK_ON 0x80
#define EPD_UPDATE_ANALOG_ON 0x40
#define EPD_UPDATE_LOAD_TEMPERATURE 0x20
#define EPD_UPDATE_LOAD_WAVEFORM 0x10
#define EPD_UPDATE_MODE_2 0x08  /* display mode 2: only pixels that differ from the red memory */
#define EPD_UPDATE_DISPLAY 0x04 /* drive the panel: without it the update only loads */
#define EPD_UPDATE_ANALOG_OFF 0x02
#define EPD_UPDATE_CLOCK_OFF 0x01
/* Power up, load, display and power down: the bits every displaying update shares. */
#define EPD_UPDATE_POWERED (EPD_UPDATE_CLOCK_ON | EPD_UPDATE_ANALOG_ON)
#define EPD_UPDATE_UNPOWERED (EPD_UPDATE_ANALOG_OFF | EPD_UPDATE_CLOCK_OFF)
#define EPD_UPDATE_LOADS (EPD_UPDATE_LOAD_TEMPERATURE | EPD_UPDATE_LOAD_WAVEFORM)
/* 0xF7: the full three-colour refresh. */
#define EPD_UPDATE_FULL \
  (EPD_UPDATE_POWERED | EPD_UPDATE_LOADS | EPD_UPDATE_DISPLAY | EPD_UPDATE_UNPOWERED)
/* 0xC7: the fast refresh, with the settings loaded beforehand. */
#define EPD_UPDATE_FAST (EPD_UPDATE_POWERED | EPD_UPDATE_DISPLAY | EPD_UPDATE_UNPOWERED)
/* 0xF4: the refresh that lays down a base map, leaving the panel powered. */
#define EPD_UPDATE_BASE_MAP (EPD_UPDATE_POWERED | EPD_UPDATE_LOADS | EPD_UPDATE_DISPLAY)
/* 0xFF: the partial refresh, display mode 2. */
#define EPD_UPDATE_PARTIAL (EPD_UPDATE_FULL | EPD_UPDATE_MODE_2)
/* 0xB1: load the temperature and the fast refresh's waveform, no display. */
#define EPD_UPDATE_LOAD_FAST (EPD_UPDATE_CLOCK_ON | EPD_UPDATE_LOADS | EPD_UPDATE_CLOCK_OFF)
/* 0x91: load the waveform for the temperature written with 0x1A, no display. */
#define EPD_UPDATE_LOAD_WRITTEN \
  (EPD_UPDATE_CLOCK_ON | EPD_UPDATE_LOAD_WAVEFORM | EPD_UPDATE_CLOCK_OFF)

#define EPD_CMD_WRITE_BLACK 0x24 /* memory bytes follow: the black memory */
#define EPD_CMD_WRITE_RED 0x26   /* memory bytes follow: the red memory */

#define EPD_CMD_BORDER 0x3C      /* 1 byte: the border setting */
#define EPD_BORDER_FULL 0x05     /* for full refreshes */
#define EPD_BORDER_PARTIAL 0x80  /* for partial refreshes */
#define EPD_BORDER_POWER_UP 0xC0 /* the setting after power-up */

#define EPD_CMD_X_WINDOW 0x44  /* 2 bytes: first and last byte column */
#define EPD_CMD_Y_WINDOW 0x45  /* 4 bytes: first and last row, each low then high */
#define EPD_CMD_X_COUNTER 0x4E /* 1 byte: the byte column the next memory write starts at */
#define EPD_CMD_Y_COUNTER 0x4F /* 2 bytes: the row it starts at, low then high */

/* ---- Inks ------------------------------------------------------------------------------ */

/* The three colours the panel shows, as 0xRRGGBB in sRGB: for previews, frames and matching
 * a picture's colours to the inks. */
#define EPD_INK_WHITE_RGB 0xFFFFFF
#define EPD_INK_BLACK_RGB 0x000000
#define EPD_INK_RED_RGB 0xC8102E
/* The inks by number, as pictures of inks count them, and an ink's colour by its number. */
#define EPD_INK_WHITE 0
#define EPD_INK_BLACK 1
#define EPD_INK_RED 2
#define EPD_INK_RGB(ink)                      \
  ((ink) == EPD_INK_BLACK ? EPD_INK_BLACK_RGB \
   : (ink) == EPD_INK_RED ? EPD_INK_RED_RGB   \
                          : EPD_INK_WHITE_RGB)
#define EPD_RGB_RED(rgb) (((rgb) >> 16) & 0xFF)
#define EPD_RGB_GREEN(rgb) (((rgb) >> 8) & 0xFF)
#define EPD_RGB_BLUE(rgb) ((rgb)&0xFF)

#endif /* EPD_PANEL_FACTS_H */
