// What the demo prints on a healthy board.
#pragma once

namespace epdtest {

inline constexpr const char* kDemoStdout =
    "2.13inch epaper demo\r\nInit gpio for wiringpi\r\nNewImage:BlackImage and RedImage\r\n"
    "end\n";

}  // namespace epdtest
