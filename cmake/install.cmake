# The package for programs of their own. `cmake --install` puts the public headers, the
# libraries, the programs, a CMake package (find_package(epaper213 CONFIG), targets epd::driver,
# epd::gui, epd::fonts, epd::board, epd::image, ...) and a pkg-config file (epaper213.pc).
# A parent project that takes this tree through add_subdirectory links the same epd:: names.
#
# The package holds every library that the public ones link, whichever board backend was
# chosen: its contents are read from the targets' own link lists, so that a backend's
# libraries come along without being named here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(epd_package_name epaper213)
set(epd_package_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${epd_package_name})

# The libraries a program links by name: the driver brings the board backend, the drawing
# library the fonts; epd_shown_file keeps the refresh policy's state in a file, and
# epd_image is the picture converter's library (both C++ inside).
set(epd_package_roots epd_driver epd_shown_file epd_gui epd_fonts epd_board epd_image)
# The C libraries that pkg-config hands out.
set(epd_pkgconfig_roots epd_gui epd_shown_file epd_driver)
# Build settings of this project's own that no user of the package needs.
set(epd_build_only epd_warnings)

# Headers, each under include/epaper213/ by its path in the tree (cmake/headers.cmake).
get_property(epd_public_headers GLOBAL PROPERTY EPD_PUBLIC_HEADERS)
# The programs, those of them that were built.
set(epd_installed_programs epd-demo epd-image epd-show epd-replay epd-first-light)

# What `item` of a link list names: a target of this project, an imported target, or a plain
# library; "$<LINK_ONLY:x>" (a private dependency of an archive) names x.
function(epd_link_item item out)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  set(${out} "${item}" PARENT_SCOPE)
endfunction()

# Every library that `roots` link, directly or not, dependents before their dependencies
# (the order a static link wants): this project's targets in `out_targets`, imported targets
# in `out_imported`, plain libraries and paths in `out_plain`.
function(epd_link_closure out_targets out_imported out_plain)
  set(order "")
  set(imported "")
  set(plain "")
  set(seen "")
  macro(visit target)
    if(NOT "${target}" IN_LIST seen AND NOT "${target}" IN_LIST epd_build_only)
      list(APPEND seen "${target}")
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      foreach(raw IN LISTS links)
        epd_link_item("${raw}" dependency)
        # Imported targets are seen only in the folder that found them; "::" tells them.
        if(dependency MATCHES "::")
          list(APPEND imported "${dependency}")
          continue()
        endif()
        if(NOT TARGET "${dependency}")
          if(dependency AND NOT dependency MATCHES "-NOTFOUND$")
            list(APPEND plain "${dependency}")
          endif()
          continue()
        endif()
        visit(${dependency})
      endforeach()
      list(PREPEND order "${target}")
    endif()
  endmacro()
  foreach(root IN LISTS ARGN)
    visit(${root})
  endforeach()
  list(REMOVE_DUPLICATES imported)
  list(REMOVE_DUPLICATES plain)
  set(${out_targets} "${order}" PARENT_SCOPE)
  set(${out_imported} "${imported}" PARENT_SCOPE)
  set(${out_plain} "${plain}" PARENT_SCOPE)
endfunction()

epd_link_closure(epd_package_targets epd_package_imported epd_package_plain ${epd_package_roots})

# Each target as the package names it: epd_driver is epd::driver, epdsim epd::sim.
foreach(target IN LISTS epd_package_targets)
  string(REGEX REPLACE "^epd_?" "" export_name "${target}")
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  add_library(epd::${export_name} ALIAS ${target})

  # The source tree is where the headers are found while building; the installed headers
  # are found under the package's include folder (install(TARGETS ... INCLUDES) below).
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    set(kept "")
    foreach(folder IN LISTS includes)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${folder}" in_source)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${folder}" in_build)
      if(in_source OR in_build)
        set(folder "$<BUILD_INTERFACE:${folder}>")
      endif()
      list(APPEND kept "${folder}")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${kept}")
  endif()
  # An archive's private links are part of its interface, as link-only items; the warning
  # flags are not a library and stay out of the package.
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(links)
    foreach(build_only IN LISTS epd_build_only)
      list(REMOVE_ITEM links ${build_only} "$<LINK_ONLY:${build_only}>")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${links}")
  endif()
endforeach()

# A project that takes this tree through add_subdirectory links the libraries into its own
# programs and installs nothing of this package unless it asks (EPD_INSTALL).
if(NOT EPD_INSTALL)
  return()
endif()

# How the package finds what its libraries link outside it.
set(epd_package_dependencies "")
foreach(imported IN LISTS epd_package_imported)
  if(imported STREQUAL "PNG::PNG")
    string(APPEND epd_package_dependencies "find_dependency(PNG)\n")
  elseif(imported STREQUAL "JPEG::JPEG")
    string(APPEND epd_package_dependencies "find_dependency(JPEG)\n")
  elseif(imported STREQUAL "Threads::Threads")
    string(APPEND epd_package_dependencies "find_dependency(Threads)\n")
  else()
    message(FATAL_ERROR "The package links ${imported} and cannot yet find it for its users: "
                        "add it to cmake/install.cmake")
  endif()
endforeach()

# ---- Installing ---------------------------------------------------------------------------

install(TARGETS ${epd_package_targets}
  EXPORT ${epd_package_name}Targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(header IN LISTS epd_public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${epd_package_name}/${folder})
endforeach()
foreach(program IN LISTS epd_installed_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The licences travel with the libraries: the code's, and the font tables' own.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/fonts/LICENSE-CourierPrime.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT ${epd_package_name}Targets
  NAMESPACE epd::
  DESTINATION ${epd_package_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/config.cmake.in
  ${PROJECT_BINARY_DIR}/${epd_package_name}Config.cmake
  INSTALL_DESTINATION ${epd_package_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/${epd_package_name}ConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/${epd_package_name}Config.cmake
              ${PROJECT_BINARY_DIR}/${epd_package_name}ConfigVersion.cmake
  DESTINATION ${epd_package_cmake_dir})

# ---- pkg-config ---------------------------------------------------------------------------

# The C libraries in link order, what they link outside the package, and a prefix found from
# the file's own place, so that `cmake --install --prefix` anywhere gives a working file.
epd_link_closure(epd_pc_targets epd_pc_imported epd_pc_plain ${epd_pkgconfig_roots})
set(epd_pc_libs "")
foreach(target IN LISTS epd_pc_targets)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
      set(output_name ${target})
    endif()
    string(APPEND epd_pc_libs " -l${output_name}")
  endif()
  get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
  if(options)
    list(JOIN options " " options)
    string(APPEND epd_pc_libs " ${options}")
  endif()
endforeach()
foreach(library IN LISTS epd_pc_plain)
  if(IS_ABSOLUTE "${library}")
    string(APPEND epd_pc_libs " ${library}")
  else()
    string(APPEND epd_pc_libs " -l${library}")
  endif()
endforeach()
# The libraries are C++ inside: a C program links the C++ runtime too.
string(APPEND epd_pc_libs " -lstdc++ -lm")
set(epd_pc_requires "")
if("PNG::PNG" IN_LIST epd_pc_imported)
  set(epd_pc_requires "libpng")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(epd_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH epd_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" epd_pc_up "${epd_pc_up}")
  set(epd_pc_prefix "\${pcfiledir}/${epd_pc_up}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/epaper213.pc.in ${PROJECT_BINARY_DIR}/${epd_package_name}.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${epd_package_name}.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
