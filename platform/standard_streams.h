// The process's standard input, output and error, made sure of at start.
#pragma once

namespace kv {

// Opens the null device in place of any standard stream the process started
// without (a shell's `>&-` or `<&-`), before anything else is opened: a file
// the tool opens would otherwise take its number, and the tool's output would
// go into it, or a patch would be read from it. Called first by both programs.
void open_missing_standard_streams();

// Whether standard input was missing at start: it then reads nothing, and a
// patch asked of it is refused as one that cannot be read.
bool standard_input_was_missing();

}  // namespace kv
