// What the `f` functions share: the file interface they call and the limits
// of the 32-bit model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "platform/files.h"

namespace kv {

// Sizes and positions are signed 32-bit numbers, so files of 2 GiB or more
// are refused rather than served with wrapped sizes.
constexpr int64_t kLargestFileSize = INT32_MAX;

// Read and write pieces; what a caller sees does not depend on their size.
constexpr uint32_t kTransferPiece = 64 * 1024;

Files& files();

// Replaces the file interface (tests use an in-memory one); nullptr goes
// back to the standard files.
void use_files(Files* replacement);

// A name argument (a string, or a number as its text). Gives nullptr for a
// name holding a zero byte: the system would see only the part before it,
// which may name another file, so such a name is treated as not found.
const char* check_name(lua_State* L, int arg);

}  // namespace kv
