# The Windows build: the engine compiled from Debian's Lua source package
# (fetched by cmake/fetch-lua-source.sh), everything linked statically, and
# the tool script embedded by a kelvador-embed built for the build machine.

set(KELVADOR_LUA_SOURCE "" CACHE PATH "Debian's lua5.4 source, patches applied")
set(KELVADOR_EMBED "" CACHE FILEPATH "kelvador-embed built for the build machine")
if(NOT EXISTS "${KELVADOR_LUA_SOURCE}/src/lua.h")
  message(FATAL_ERROR "KELVADOR_LUA_SOURCE must name Debian's lua5.4 source (make windows fetches it)")
endif()
if(CMAKE_CROSSCOMPILING AND NOT EXISTS "${KELVADOR_EMBED}")
  message(FATAL_ERROR "KELVADOR_EMBED must name a kelvador-embed that runs on this machine")
endif()

# GCC 12 warns falsely about std::string concatenation when it targets Windows.
add_compile_options(-Wno-restrict)

enable_language(C)

# The engine as Debian builds its liblua5.4.a: the library files, not the
# stand-alone interpreter and compiler, with the 5.3 compatibility switch.
file(GLOB LUA_ENGINE_SOURCES "${KELVADOR_LUA_SOURCE}/src/*.c")
list(FILTER LUA_ENGINE_SOURCES EXCLUDE REGEX "/(lua|luac)[.]c$")
add_library(lua_static STATIC ${LUA_ENGINE_SOURCES})
target_include_directories(lua_static SYSTEM PUBLIC "${KELVADOR_LUA_SOURCE}/src")
target_compile_definitions(lua_static PRIVATE LUA_COMPAT_5_3)
target_compile_options(lua_static PRIVATE -w -O2)

# One executable each, with no DLL of the compiler's beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
link_libraries(user32 gdi32 comdlg32)

if(CMAKE_CROSSCOMPILING)
  add_executable(kelvador-embed IMPORTED)
  set_target_properties(kelvador-embed PROPERTIES IMPORTED_LOCATION "${KELVADOR_EMBED}")
endif()
