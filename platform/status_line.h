// Standard error as the place of a short-lived status line (the progress of
// long work), and the clock that paces it.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Whether standard error is a terminal that can show a status line: on Linux
// a terminal whose TERM names a type other than "dumb", on Windows a console.
bool error_output_shows_status();

// Whether a status line may be coloured: NO_COLOR is unset or empty.
bool status_colours_wanted();

// Whether standard output, and standard error, is a terminal (on Windows a
// console) that a person reads.
bool standard_output_is_terminal();
bool error_output_is_terminal();

// Writes a message's lines on standard error, as they are (line feeds end
// them on both systems), in the foreground colour of the console attribute
// `attribute` when `colour` is set and the terminal shows colours.
void write_error_lines(const std::string& text, int attribute, bool colour);

// The width in columns of the terminal behind standard error; 80 when unknown.
int error_output_columns();

// Draws `text` on standard error in place of the status line before it and
// leaves the cursor at the line's start, so that whatever is written next
// there covers it; an empty text erases the line.
void draw_error_status(const std::string& text, bool colour);

// Erases the status line on standard error; safe in a signal handler.
void erase_error_status_now();

// Erases the rest of the standard output's line from its cursor on, in the
// terminal's own colours; safe in a signal handler. For a status line drawn
// through the console of standard output, when the process is ended.
void erase_output_line_now();

// Milliseconds from a fixed point; never moves back.
int64_t steady_milliseconds();

// `cleanup` is called when Ctrl+C, or any signal that ends the process, ends
// it, before it ends. Only calls that are safe there may be made.
void on_interruption(void (*cleanup)());

}  // namespace kv
