# scripts/windows_toolchain.cmake: the CMake toolchain of the Windows build: 64-bit Windows through
# Debian's MinGW-w64, in its posix-threads flavour (std::thread and std::mutex need it), for the
# game and the libraries of build-win/deps alike.
set(CMAKE_SYSTEM_NAME Windows)
# libjpeg-turbo picks its x86-64 SIMD code by this name.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")
# Headers, libraries and CMake packages come from the cross compiler's own tree and from the
# prefixes the caller adds (build-win/deps), never from this machine's /usr; programs (nasm, the
# host's tools) from this machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
