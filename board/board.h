/* The board's platform interface: the calls the driver and the demo make into the board
 * library, declared here with the library's own signatures so that a build on a
 * Raspberry Pi links the real libwiringPi and every other build links the emulated board.
 * Nothing outside board/ includes the library's own headers. */
#ifndef EPD_BOARD_BOARD_H
#define EPD_BOARD_BOARD_H

#include <stdint.h>

#include "epaper213/panel/facts.h" /* the calls' mode and pull values */

#ifdef __cplusplus
extern "C" {
#endif

/* The board library's calls. */
int wiringPiSetup(void);
void pinMode(int pin, int mode);
void pullUpDnControl(int pin, int pud);
void digitalWrite(int pin, int value);
int digitalRead(int pin);
int wiringPiSPISetup(int channel, int speed);
int wiringPiSPIDataRW(int channel, unsigned char* data, int len);
void delay(unsigned int howLong);

/* Not a board library call: the driver announces each counted pause it is about to spend,
 * so that an emulated board can account for it on its virtual clock. A real board backend
 * does nothing with it. */
void board_counted_pause(uint32_t units);

/* Not board library calls: the board's clock, for what keeps time from one run to the next
 * (the refresh policy). board_time_ms() is the time of day in milliseconds since 1970 (UTC);
 * board_powered_since_ms() is when the panel last came up with empty memories, on the same
 * clock. A real board powers the panel from its own supply, so that is when it started;
 * the emulated board runs its clock on virtual time from EPD_SIM_CLOCK (else the real time),
 * and its panel has been powered since the board made it, or since what its state file
 * (EPD_SIM_STATE) says. */
uint64_t board_time_ms(void);
uint64_t board_powered_since_ms(void);

#ifdef __cplusplus
}
#endif

#endif /* EPD_BOARD_BOARD_H */
