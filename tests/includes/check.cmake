# The include arrows that must not be: nothing under sim/ includes board/ (the emulated board
# serves the board library's calls and calls none), and the panel model, with every header
# it reaches, includes nothing of the emulated board around it, so that it stays a model of
# the controller that any board, a replay or a test can drive.
#
#   cmake -DSOURCE_DIR=TREE "-DMODEL=sim/panel.cpp;..." -P check.cmake
#
# MODEL: the panel model's sources, as paths from the top of the tree.
cmake_minimum_required(VERSION 3.25)

# The tree's own includes of a file, as paths from the top of the tree.
function(tree_includes file out)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
    if(EXISTS ${SOURCE_DIR}/${path})
      list(APPEND found ${path})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(faults "")

# Rule 1: no file under sim/ includes a file under board/.
file(GLOB_RECURSE sim_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/sim/*.h ${SOURCE_DIR}/sim/*.cpp)
foreach(file IN LISTS sim_files)
  tree_includes(${file} includes)
  foreach(path IN LISTS includes)
    if(path MATCHES "^board/")
      list(APPEND faults "${file} includes ${path}: the emulated board calls no board backend")
    endif()
  endforeach()
endforeach()

# Rule 2: the panel model's sources and every header they reach, one include after another,
# stay clear of the emulated board: its class, its settings, its outputs and the replay, and
# the board backends.
set(board_parts "^sim/(board|settings|replay)\\.|^sim/outputs/|^board/")
set(seen "")
set(queue ${MODEL})
while(queue)
  list(POP_FRONT queue file)
  if(file IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${file})
  tree_includes(${file} includes)
  foreach(path IN LISTS includes)
    if(path MATCHES "${board_parts}")
      list(APPEND faults "${file} includes ${path}: the panel model reaches the emulated board")
    else()
      list(APPEND queue ${path})
    endif()
  endforeach()
endwhile()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that run back up:\n  ${text}")
endif()
list(LENGTH sim_files sim_count)
list(LENGTH seen model_count)
message(STATUS "No include runs back up: ${sim_count} files under sim/, ${model_count} of the panel model")
