/*
 * Turns the arguments of native functions into checked C values, and raises the engine's stock
 * argument error when one does not fit. Every failed check goes through raise_argument_error,
 * which takes the called function's name from the debug info of level 0 and unwinds through
 * lua_error, so nothing after a failed check runs. Engine integers are taken as they are and
 * floats are truncated toward zero; a value out of range becomes the type's minimum, except in
 * check_whole_int64, which raises instead. The string checks also accept numbers, which are
 * converted in place on the stack.
 */
#include "lib/arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kv {

void raise_argument_error(lua_State* L, int arg, const char* reason) {
  lua_Debug info;
  const char* name = nullptr;
  // The name is missing when the function was not called through a named field or variable, and
  // the message then shows "?".
  if (lua_getstack(L, 0, &info) && lua_getinfo(L, "n", &info)) name = info.name;
  if (name == nullptr) name = "?";
  char message[300];
  // The precisions cap the name at 50 bytes and the reason at 100, so the message always fits in
  // 300 bytes.
  std::snprintf(message, sizeof message, "bad argument #%d to `%.50s' (%.100s)", arg, name,
                reason);
  lua_pushstring(L, message);
  lua_error(L);
  std::abort();  // not reached: lua_error unwinds to the engine
}

void raise_type_error(lua_State* L, int arg, const char* expected) {
  char reason[64];
  // Each name is cut to 8 bytes, so the reason fits in 64.
  std::snprintf(reason, sizeof reason, "%.8s expected, got %.8s", expected,
                lua_typename(L, lua_type(L, arg)));
  raise_argument_error(L, arg, reason);
}

int32_t truncate_to_int32(lua_Number value) {
  // Each bound is one past the 32-bit range, so -2147483648.9 still truncates to INT32_MIN. NaN
  // fails both comparisons, and the negated test sends it to INT32_MIN. For example, 3.7 gives 3
  // and -3.7 gives -3.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int64_t truncate_to_int64(lua_Number value) {
  // -2^63 is exactly a double, so >= keeps it; 2^63 is the first value out of range.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(value);
}

int32_t low_32_bits_of_int64(lua_Number value) {
  // For example, 4294967301.0 (2^32 + 5) gives 5, and -1.0 gives -1 through 0xFFFFFFFF.
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>(truncate_to_int64(value))));
}

bool is_absent(lua_State* L, int arg) { return lua_type(L, arg) == LUA_TNONE; }

void check_any(lua_State* L, int arg) {
  if (is_absent(L, arg)) raise_argument_error(L, arg, "value expected");
}

lua_Number check_number(lua_State* L, int arg) {
  int is_number = 0;
  // A string that reads as a number, such as "12", also counts.
  lua_Number value = lua_tonumberx(L, arg, &is_number);
  if (!is_number) raise_type_error(L, arg, "number");
  return value;
}

int32_t check_int32(lua_State* L, int arg) {
  if (lua_isinteger(L, arg)) {
    lua_Integer whole = lua_tointeger(L, arg);
    // An engine integer outside 32 bits gives INT32_MIN, as an out-of-range float does through
    // truncate_to_int32.
    return (whole >= INT32_MIN && whole <= INT32_MAX) ? static_cast<int32_t>(whole) : INT32_MIN;
  }
  return truncate_to_int32(check_number(L, arg));
}

int64_t check_int64(lua_State* L, int arg) {
  if (lua_isinteger(L, arg)) return lua_tointeger(L, arg);
  return truncate_to_int64(check_number(L, arg));
}

int64_t check_whole_int64(lua_State* L, int arg) {
  if (lua_isinteger(L, arg)) return lua_tointeger(L, arg);
  const lua_Number value = check_number(L, arg);
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
    raise_argument_error(L, arg, "number has no integer representation");
  return static_cast<int64_t>(value);
}

uint32_t check_low_32_bits(lua_State* L, int arg) {
  // -1 gives 0xFFFFFFFF; an out-of-range float becomes INT64_MIN, whose low 32 bits are all zero.
  return static_cast<uint32_t>(static_cast<uint64_t>(check_int64(L, arg)));
}

int32_t optional_int32(lua_State* L, int arg, int32_t default_value) {
  // An explicit nil is not absent, so it reaches check_int32 and raises a type error.
  return is_absent(L, arg) ? default_value : check_int32(L, arg);
}

const char* check_string(lua_State* L, int arg, size_t* length) {
  const int type = lua_type(L, arg);
  if (type != LUA_TNUMBER && type != LUA_TSTRING) raise_type_error(L, arg, "string");
  // The engine's own conversion, so that c.set(x) writes what x .. "" holds.
  return lua_tolstring(L, arg, length);
}

const char* optional_string(lua_State* L, int arg, const char* default_value, size_t* length) {
  if (!is_absent(L, arg)) return check_string(L, arg, length);
  // The default's length is counted up to its zero byte.
  if (length != nullptr) *length = std::char_traits<char>::length(default_value);
  return default_value;
}

const char* check_text_or_nil(lua_State* L, int arg, size_t* length) {
  if (lua_type(L, arg) == LUA_TNIL) {
    if (length != nullptr) *length = 3;
    return "nil";
  }
  return check_string(L, arg, length);
}

void check_table(lua_State* L, int arg) {
  if (lua_type(L, arg) != LUA_TTABLE) raise_type_error(L, arg, "table");
}

}  // namespace kv
