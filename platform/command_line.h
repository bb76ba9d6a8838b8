// The words of the command line, and the opening of a file by a name given on
// it, in UTF-8 on every system.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kv {

// The program's words in UTF-8, the program's own path first. On Linux the
// words main received, as they are; on Windows the wide command line, split
// by the system's rules without wildcard expansion, so that no character is
// replaced by a look-alike of the ANSI code page. A word that cannot be
// turned into UTF-8 (a lone half of a surrogate pair) becomes the empty
// word, which names nothing.
std::vector<std::string> command_line_words(int argc, char** argv);

// fopen for reading in binary of a name in UTF-8.
std::FILE* open_for_reading(const char* name);

}  // namespace kv
