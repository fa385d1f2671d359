# Cross-compiles Lumora for Windows with Debian's mingw-w64 into one static .exe. Included
# by the toolchain file of each processor, which sets LUMORA_MINGW_ARCH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${LUMORA_MINGW_ARCH})
# The product uses no C++ threads, so it takes the win32 thread model, which needs no
# winpthreads. GoogleTest needs std::mutex, which only the posix model has: its targets
# switch drivers through LUMORA_MINGW_POSIX_LAUNCHER.
set(CMAKE_C_COMPILER ${LUMORA_MINGW_ARCH}-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER ${LUMORA_MINGW_ARCH}-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER ${LUMORA_MINGW_ARCH}-w64-mingw32-windres)
set(LUMORA_MINGW_POSIX_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/mingw-posix-threads)
set(CMAKE_FIND_ROOT_PATH /usr/${LUMORA_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Small: every function and datum in a section of its own, so that the linker drops what
# nothing uses; a Release build is also optimised for size and stripped.
# All Windows code here calls the wide (UTF-16) API.
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -ffunction-sections -fdata-sections")
# (Cache entries: CMake's own Windows defaults would add -O3 after an _INIT value.)
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags for Release builds")
# No link time in the PE header (ld would write the build's time, or SOURCE_DATE_EPOCH):
# the same sources give the same .exe whenever they are built.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Windows programs built here, tests included, run under Wine in a prefix of the build's
# own. Set here so that every target, whenever it is made, has it.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/run-under-wine ${CMAKE_BINARY_DIR}/wine)
