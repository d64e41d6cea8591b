/* A stand-in for the board library's SPI header; see wiringPi.h beside it. */
#ifndef EPD_STAND_IN_WIRINGPISPI_H
#define EPD_STAND_IN_WIRINGPISPI_H

#ifdef __cplusplus
extern "C" {
#endif

int wiringPiSPISetup(int channel, int speed);
int wiringPiSPIDataRW(int channel, unsigned char* data, int len);

#ifdef __cplusplus
}
#endif

#endif /* EPD_STAND_IN_WIRINGPISPI_H */
