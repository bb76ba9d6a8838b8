# The Windows build: everything linked statically (the engine is compiled
# from Debian's Lua source package, as on Linux: cmake/lua-engine.cmake), and
# the tool script embedded by a kelvador-embed built for the build machine.

set(KELVADOR_EMBED "" CACHE FILEPATH "kelvador-embed built for the build machine")
if(CMAKE_CROSSCOMPILING AND NOT EXISTS "${KELVADOR_EMBED}")
  message(FATAL_ERROR "KELVADOR_EMBED must name a kelvador-embed that runs on this machine")
endif()

# GCC 12 warns falsely about std::string concatenation when it targets Windows.
add_compile_options(-Wno-restrict)

# The header-only XXH3 of the listing's file hash, from the build machine's
# libxxhash-dev: copied alone, so that no other header of the build machine
# is seen by the cross compiler.
find_file(KELVADOR_XXHASH_HEADER xxhash.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
configure_file(${KELVADOR_XXHASH_HEADER} ${CMAKE_BINARY_DIR}/xxhash/xxhash.h COPYONLY)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/xxhash)

# One executable each, with no DLL of the compiler's beside it. The window
# libraries (user32, gdi32, comdlg32) are not linked: the message box and the
# file dialogs load them when first shown (platform/win32/window_library.h).
add_link_options(-static -static-libgcc -static-libstdc++)

if(CMAKE_CROSSCOMPILING)
  add_executable(kelvador-embed IMPORTED)
  set_target_properties(kelvador-embed PROPERTIES IMPORTED_LOCATION "${KELVADOR_EMBED}")
endif()
