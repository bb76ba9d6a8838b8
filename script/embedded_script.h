// The tool script, precompiled and stripped at build time (see embed.cpp).
#pragma once

#include <cstddef>

namespace kv {
extern const char kEmbeddedScript[];
extern const size_t kEmbeddedScriptSize;
}  // namespace kv
