// What the `f` functions share: the file interface they call and the limits
// of the 32-bit model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "platform/files.h"

namespace kv {

// Files under 2 GiB keep the 32-bit rules scripts were written against:
// numbers truncated to 32 bits, and no write that takes such a file to 2 GiB
// or more. A file of 2 GiB or more is served with exact 64-bit sizes and
// positions. Whole-file strings (`f.load`, `f.save`) stay under 2 GiB.
constexpr int64_t kLargestSmallFile = INT32_MAX;

// Whether a file of `size` bytes follows the 64-bit rules.
constexpr bool is_large_file(int64_t size) { return size > kLargestSmallFile; }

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
