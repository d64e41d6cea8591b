// A stand-in for the board library, built as a shared library of its own as the real one
// is, so that the board library's backend links against it through the linker's --wrap: in
// a test, and in CI as the library of a whole build (with the headers in stand_in/).
// It keeps no pins: reads give 0, set-ups succeed, and each byte transferred comes back
// inverted.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// How many of the board library's calls reached the stand-in.
int fake_board_library_calls(void);

// What wiringPiSPISetup returns: a descriptor, as the board library's does.
enum { FAKE_BOARD_LIBRARY_SPI_FD = 3 };

#ifdef __cplusplus
}
#endif
