# Cross-builds the Linux products for 64-bit ARM with Debian's
# g++-aarch64-linux-gnu against the arm64 multiarch libraries
# (/usr/lib/aarch64-linux-gnu). Tests run under qemu-user (qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(MV_ARM64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${MV_ARM64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MV_ARM64_TRIPLE}-g++)
# Libraries and packages come from the multiarch folders of arm64, and
# pkg-config reads their .pc files.
set(CMAKE_LIBRARY_ARCHITECTURE ${MV_ARM64_TRIPLE})
set(PKG_CONFIG_EXECUTABLE ${MV_ARM64_TRIPLE}-pkg-config CACHE FILEPATH "pkg-config of the arm64 libraries")

# The programs find their loader and C library where the multiarch arm64 C
# library puts them (/lib/ld-linux-aarch64.so.1, /lib/aarch64-linux-gnu),
# the same version as the other arm64 libraries; the cross toolchain's own
# copy in /usr/aarch64-linux-gnu, an older build, hangs a program's first
# new thread under qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
