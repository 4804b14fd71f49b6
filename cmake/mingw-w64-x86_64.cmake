# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, so that
# std::thread and std::mutex exist). Used for the Qt, QScintilla and SQLite builds of
# scripts/windows.sh as well as for the program itself, so that all of them share one ABI.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVANE_MINGW_TRIPLE}-windres)

# Libraries and headers come only from the MinGW tree and the prefixes given on the command
# line (the cross-built Qt, QScintilla and SQLite); programs run during the build are the
# build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${TRELVANE_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_PREFIX_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs are run through Wine, both for listing their tests and under CTest.
find_program(TRELVANE_WINE NAMES wine64 wine)
if(TRELVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TRELVANE_WINE})
endif()
