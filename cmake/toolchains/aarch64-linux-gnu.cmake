# Cross build for 64-bit ARM Linux with Debian's cross g++, run under
# qemu-user. The libraries (libcrypto, zlib) come from Debian's arm64
# multiarch packages (libssl-dev:arm64, zlib1g-dev:arm64):
#   cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QV_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${QV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QV_CROSS_TRIPLE}-g++)

# The cross compiler's own libc and C++ library under /usr/aarch64-linux-gnu,
# the multiarch libraries under /usr/lib/aarch64-linux-gnu (static archives,
# see below).
set(CMAKE_LIBRARY_ARCHITECTURE ${QV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${QV_CROSS_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(OPENSSL_USE_STATIC_LIBS ON)
# pkg-config (which FindOpenSSL asks first) must describe the arm64 packages.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QV_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ZLIB_USE_STATIC_LIBS ON)

# Static programs: qemu-user runs them without an arm64 loader or library path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
