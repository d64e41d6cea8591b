/* A stand-in for the board library's header, for building the board library's backend
 * where the library is not installed (CI): the calls the driver makes, with the library's
 * signatures, and the values of their mode and pull arguments. */
#ifndef EPD_STAND_IN_WIRINGPI_H
#define EPD_STAND_IN_WIRINGPI_H

#define INPUT 0
#define OUTPUT 1
#define PUD_OFF 0
#define PUD_DOWN 1
#define PUD_UP 2

#ifdef __cplusplus
extern "C" {
#endif

int wiringPiSetup(void);
void pinMode(int pin, int mode);
void pullUpDnControl(int pin, int pud);
void digitalWrite(int pin, int value);
int digitalRead(int pin);
void delay(unsigned int howLong);

#ifdef __cplusplus
}
#endif

#endif /* EPD_STAND_IN_WIRINGPI_H */
