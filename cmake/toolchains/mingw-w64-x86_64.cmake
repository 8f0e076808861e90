# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# variant, which has std::thread and std::mutex), run under Wine:
#   cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QV_CROSS_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QV_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_CROSS_TRIPLE}-windres)

# Libraries and headers of the target only (zlib from libz-mingw-w64-dev,
# linked statically); the header-only nlohmann-json comes from the host (see
# the top CMakeLists.txt).
set(CMAKE_FIND_ROOT_PATH /usr/${QV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)

# The programs carry the compiler's runtime (libstdc++, libgcc, winpthread)
# inside, so Wine needs no DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
