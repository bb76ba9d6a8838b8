/*
 * Returns the command line's words exactly as given, and opens a named file for binary reading
 * with fopen.
 */
#include "platform/command_line.h"

namespace kv {

std::vector<std::string> command_line_words(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* open_for_reading(const char* name) { return std::fopen(name, "rb"); }

}  // namespace kv
