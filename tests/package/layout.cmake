# cmake -DPREFIX=<installed package> [-DINSTALL_FROM=<build dir>] [-DBOARD=<backend>]
#       -P layout.cmake
#
# What `cmake --install` leaves under PREFIX: every header under include/epaper213/, so that
# no generic name (board/board.h, panel/facts.h) lands in a shared include folder; the
# programs; the CMake package, the pkg-config file and the licences; and for a real board's
# backend, no library of the emulator. With INSTALL_FROM, the package is first installed
# from that build tree into PREFIX.
if(INSTALL_FROM)
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${PREFIX}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${INSTALL_FROM}:\n${out}")
  endif()
endif()

set(faults "")
file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
if(NOT headers)
  list(APPEND faults "no header under include/")
endif()
foreach(header IN LISTS headers)
  if(NOT header MATCHES "^epaper213/")
    list(APPEND faults "include/${header} is outside include/epaper213/")
  endif()
endforeach()
foreach(header epd/2in13_epd.h gui/epd_gui.h fonts/fonts.h panel/facts.h board/board.h)
  if(NOT EXISTS ${PREFIX}/include/epaper213/${header})
    list(APPEND faults "include/epaper213/${header} is missing")
  endif()
endforeach()
foreach(file bin/epd-demo bin/epd-image bin/epd-show bin/epd-replay bin/epd-first-light
             lib/cmake/epaper213/epaper213Config.cmake lib/pkgconfig/epaper213.pc
             share/doc/epaper213/LICENSE share/doc/epaper213/LICENSE-CourierPrime.txt)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND faults "${file} is missing")
  endif()
endforeach()
if(BOARD AND NOT BOARD STREQUAL "sim")
  file(GLOB emulator RELATIVE ${PREFIX} ${PREFIX}/lib/*sim*)
  foreach(library IN LISTS emulator)
    list(APPEND faults "${library} is the emulator's, in a package for the ${BOARD} backend")
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "The package under ${PREFIX}:\n  ${faults}")
endif()
list(LENGTH headers count)
message(STATUS "The package under ${PREFIX}: ${count} headers, all under include/epaper213/")
