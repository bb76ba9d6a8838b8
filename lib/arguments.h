// Argument checks and conversions shared by every native function.
//
// They keep the behaviour scripts were written against: numbers are whole
// 32-bit values truncated toward zero, a number stands in for a string as the
// engine writes it ("%.14g", a whole float without ".0"), and a wrong
// argument raises the stock message "bad argument #N to `name' (reason)".
//
// The errors unwind with longjmp: call these before any C++ object with a
// destructor is alive in the native function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

namespace kv {

// Raises "bad argument #arg to `name' (reason)".
[[noreturn]] void raise_argument_error(lua_State* L, int arg, const char* reason);
// Raises the argument error with the reason "<expected> expected, got <type>".
[[noreturn]] void raise_type_error(lua_State* L, int arg, const char* expected);

// Truncates toward zero; NaN and values outside the 32-bit range give INT32_MIN.
int32_t truncate_to_int32(lua_Number value);
// Truncates toward zero to 64 bits; NaN and values outside the range give INT64_MIN.
int64_t truncate_to_int64(lua_Number value);
// Truncates toward zero to 64 bits (outside the range: INT64_MIN) and keeps the low 32 bits.
int32_t low_32_bits_of_int64(lua_Number value);

bool is_absent(lua_State* L, int arg);

// Any value, nil included; only a missing argument fails ("value expected").
void check_any(lua_State* L, int arg);

// A number, or a string that reads as one.
lua_Number check_number(lua_State* L, int arg);
int32_t check_int32(lua_State* L, int arg);
int64_t check_int64(lua_State* L, int arg);
// A number truncated toward zero that must fit 64 bits: a value outside them
// (or NaN) raises the argument error instead of becoming a wrong whole number.
int64_t check_whole_int64(lua_State* L, int arg);
// A number truncated to 64 bits, of which the low 32 bits: -1 is all ones.
uint32_t check_low_32_bits(lua_State* L, int arg);
// The default only when the argument is absent; an explicit nil is an error.
int32_t optional_int32(lua_State* L, int arg, int32_t default_value);

// A string, or a number turned into the engine's text for it, in place. The
// bytes stay valid while the argument stays on the stack.
const char* check_string(lua_State* L, int arg, size_t* length = nullptr);
const char* optional_string(lua_State* L, int arg, const char* default_value,
                            size_t* length = nullptr);
// As check_string, but nil stands for the text "nil".
const char* check_text_or_nil(lua_State* L, int arg, size_t* length = nullptr);

void check_table(lua_State* L, int arg);

// Whole numbers are always pushed as engine integers, so "by " .. 2 reads "by 2".
inline void push_whole(lua_State* L, int64_t value) { lua_pushinteger(L, value); }

// The one result of a native function that failed: nil. Returns the count, 1.
inline int push_nil(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

}  // namespace kv
