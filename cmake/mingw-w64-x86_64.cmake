# Cross-builds the 64-bit Windows products with mingw-w64 on Linux.
# The POSIX-threads compilers are needed: the win32-threads ones have no
# std::thread or std::mutex. Everything is linked statically, so the DLL
# imports only Windows system DLLs. Tests run under wine (scripts/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MV_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MV_MINGW_TRIPLE}-ar)
set(CMAKE_RANLIB ${MV_MINGW_TRIPLE}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${MV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc_s, libstdc++ or libwinpthread DLLs at run time.
set(MV_MINGW_STATIC "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${MV_MINGW_STATIC}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${MV_MINGW_STATIC}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${MV_MINGW_STATIC}")

# add_test() runs Windows executables through wine, headless.
get_filename_component(MV_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MV_SCRIPTS_DIR}/wine-run.sh")
