# Cross-compilation to 64-bit Windows with mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_host}-g++-posix)
set(CMAKE_RC_COMPILER ${_host}-windres)

if(NOT CORVANE_DEPS_PREFIX)
  if(DEFINED ENV{CORVANE_CACHE})
    set(CORVANE_DEPS_PREFIX "$ENV{CORVANE_CACHE}/mingw-deps")
  else()
    set(CORVANE_DEPS_PREFIX "$ENV{HOME}/.cache/corvane/mingw-deps")
  endif()
endif()
set(CORVANE_DEPS_PREFIX "${CORVANE_DEPS_PREFIX}" CACHE PATH "Prefix of the cross-built libraries (tools/setup)")

set(CMAKE_FIND_ROOT_PATH /usr/${_host} ${CORVANE_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
