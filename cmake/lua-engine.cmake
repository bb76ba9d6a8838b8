# The engine, compiled from Debian's Lua 5.4 source package on every build:
# the library files as Debian builds its liblua5.4.a (not the stand-alone
# interpreter and compiler), with the 5.3 compatibility switch, and with one
# change of the tree's own, cmake/lua-number-text.patch, applied at build
# time: a whole float is written without the ".0" that Lua 5.4 adds, so that
# 10/2 .. "" is "5" (see docs/engine.md).
#
# KELVADOR_LUA_SOURCE names the unpacked source with Debian's patches; when
# it is not given, cmake/fetch-lua-source.sh fetches it into the build folder
# the first time the build is configured.

set(KELVADOR_LUA_SOURCE "" CACHE PATH "Debian's lua5.4 source, patches applied")
if(NOT KELVADOR_LUA_SOURCE)
  set(KELVADOR_LUA_SOURCE "${CMAKE_BINARY_DIR}/lua-source" CACHE PATH
      "Debian's lua5.4 source, patches applied" FORCE)
endif()
if(NOT EXISTS "${KELVADOR_LUA_SOURCE}/src/lua.h")
  message(STATUS "Fetching Debian's lua5.4 source into ${KELVADOR_LUA_SOURCE}")
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/cmake/fetch-lua-source.sh"
                          "${KELVADOR_LUA_SOURCE}"
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0 OR NOT EXISTS "${KELVADOR_LUA_SOURCE}/src/lua.h")
    message(FATAL_ERROR "Debian's lua5.4 source could not be fetched into ${KELVADOR_LUA_SOURCE} "
                        "(cmake/fetch-lua-source.sh needs liblua5.4-dev, dpkg-dev and the network)")
  endif()
endif()

enable_language(C)
find_program(PATCH_PROGRAM patch REQUIRED)

# The patched file is made in the build folder; the source stays as fetched.
set(LUA_PATCH "${CMAKE_SOURCE_DIR}/cmake/lua-number-text.patch")
set(LUA_PATCHED_OBJECT "${CMAKE_BINARY_DIR}/lua-patched/lobject.c")
add_custom_command(
  OUTPUT ${LUA_PATCHED_OBJECT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lua-patched
  COMMAND ${PATCH_PROGRAM} --quiet --forward -o ${LUA_PATCHED_OBJECT}
          "${KELVADOR_LUA_SOURCE}/src/lobject.c" ${LUA_PATCH}
  DEPENDS "${KELVADOR_LUA_SOURCE}/src/lobject.c" ${LUA_PATCH}
  COMMENT "Applying the number-text patch to the engine")

file(GLOB LUA_ENGINE_SOURCES "${KELVADOR_LUA_SOURCE}/src/*.c")
list(FILTER LUA_ENGINE_SOURCES EXCLUDE REGEX "/(lua|luac|lobject)[.]c$")
add_library(lua_static STATIC ${LUA_ENGINE_SOURCES} ${LUA_PATCHED_OBJECT})
target_include_directories(lua_static SYSTEM PUBLIC "${KELVADOR_LUA_SOURCE}/src")
target_compile_definitions(lua_static PRIVATE LUA_COMPAT_5_3)
if(NOT WIN32)
  target_compile_definitions(lua_static PRIVATE LUA_USE_LINUX)
  target_link_libraries(lua_static PUBLIC m ${CMAKE_DL_LIBS})
endif()
target_compile_options(lua_static PRIVATE -w -O2)
