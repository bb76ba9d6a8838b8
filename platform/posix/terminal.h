// The controlling terminal: its input in raw mode, and putting its modes and
// colours back on every road out of the process, signals included.
#pragma once

#include <cstddef>

namespace kv::terminal {

// Whether the locale says the terminal shows UTF-8.
bool locale_is_utf8();

// Whether the controlling terminal can be read.
bool available();

// Whether the terminal takes escape sequences: TERM names a terminal type
// other than "dumb". Without them there is no console to draw on.
bool can_draw();

// Whether colours may be shown: NO_COLOR is unset or empty.
bool colours_wanted();

// Switches the terminal's input to raw mode (no echo, no line editing, Ctrl+C
// as a byte) until leave_raw_mode; nested calls are counted.
void enter_raw_mode();
void leave_raw_mode();

// The next byte typed, or -1 after timeout_ms (never, when negative) or at
// the end of input. Bytes given back with unread come first.
int read_byte(int timeout_ms);
void unread(const char* bytes, int length);

// Asks the terminal where its cursor stands (0-based). False when it does not answer.
bool query_cursor(int output_fd, int& column, int& row);

// Writes to the terminal itself (also when standard output goes elsewhere).
bool write(const char* bytes, size_t length);

// The terminal window's size in columns and rows.
bool window_size(int& columns, int& rows);

// Called with the output's final bytes on a signal, before the process ends.
void set_signal_cleanup(void (*cleanup)());

// Called first on a signal that ends the process (before the modes and the
// output's final bytes); catches those signals from now on.
void set_interrupt_cleanup(void (*cleanup)());

}  // namespace kv::terminal
