// Runs one chunk in the tool's environment: the libraries, the `arg` table, a
// silent error report, and nothing else.
#pragma once

#include <cstddef>

#include <lua.hpp>

namespace kv {

struct Chunk {
  const char* bytes;
  size_t size;
  const char* name;
  const char* mode;  // "b" for the embedded precompiled script, "t" for script text
  // Pushes the values the chunk is called with and gives their count; none when null.
  int (*arguments)(lua_State* L) = nullptr;
};

enum class ErrorReport { kSilent, kStandardError };

// Creates a state with the tool's global environment; `arg` holds words[0..count-1].
lua_State* new_tool_state(int count, const char* const* words);

// From now on the run's status is the chunk's own also when standard output
// could not be written: the run changed a file, and its status tells what
// became of the file.
void keep_status_when_output_fails();

// Runs the chunk once. On success the state is closed and the exit status
// returned: the whole number 0 to 255 that the chunk returns, else 0; 2 in
// place of 0 when standard output could not be written (unless kept, above). On any load or run error the process
// ends at once with status 1, after writing the engine's message to standard
// error when asked to.
int run_chunk(int count, const char* const* words, const Chunk& chunk, ErrorReport report);

}  // namespace kv
