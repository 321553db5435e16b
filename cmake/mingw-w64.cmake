# Cross-builds the 64-bit Windows console program with Debian's MinGW-w64
# (the POSIX thread model, for std::thread): cmake --toolchain cmake/mingw-w64.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KLOVET_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KLOVET_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KLOVET_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KLOVET_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KLOVET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs run under wine in the tests.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
