/*
 * Draws one progress line for long work and keeps it out of the way of other output; the line is
 * either a status on standard error or text at the console cursor. progress() gives the shared
 * Progress: begin starts a stretch, reach records progress and draws, hide erases, and end hides
 * and stops. The first begin that can show a line hooks exit, interruption and console output, so
 * each of them erases the line first.
 */
#include "host/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "lib/c/console_state.h"
#include "lib/c/text_output.h"
#include "platform/status_line.h"

namespace kv {
namespace {

// The line appears after this long, and is redrawn this often.
constexpr int64_t kFirstDrawMs = 1000;
constexpr int64_t kRedrawMs = 250;
// Its colour on a console: light cyan.
constexpr Attribute kProgressAttribute = 11;

// Below 1024 the exact count in bytes is shown. Otherwise the value is divided by 1024 until it is
// under 1024 or reaches EiB, with 2, 1 or 0 decimals under 10, under 100 or above: 1,572,864 gives
// 1.50 MiB.
std::string bytes_text(int64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
    return text;
  }
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 5) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.*f %s",
                value < 10    ? 2
                : value < 100 ? 1
                              : 0,
                value, kUnits[unit]);
  return text;
}

// A count with its thousands set apart: 1,250,000.
std::string grouped(int64_t count) {
  // A comma precedes each digit that starts a group of three counted from the right, never the
  // first digit: 7 digits get commas before indexes 1 and 4.
  const std::string digits = std::to_string(count);
  const size_t sign = count < 0 ? 1 : 0;
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string edits_text(int64_t count) { return grouped(count) + (count == 1 ? " edit" : " edits"); }

std::string amount_text(int64_t amount, ProgressUnit unit) {
  return unit == ProgressUnit::kEdits ? edits_text(amount) : bytes_text(amount);
}

// 3725 seconds gives 1:02:05; under an hour, 125 gives 2:05.
std::string duration_text(int64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

// Where the line stands for the signal handler: 0 nowhere, 1 on the console,
// 2 on standard error.
volatile int shown_place = 0;

// Runs from the interruption handler, so it relies only on the volatile flag and the immediate
// erase calls.
void erase_on_interruption() {
  if (shown_place == 1) erase_output_line_now();
  if (shown_place == 2) erase_error_status_now();
  shown_place = 0;
}

void erase_at_exit() { progress().end(); }

// Output to standard output meets the line only when it is drawn there.
void hide_before_output() { progress().hide_from_console(); }

}  // namespace

// Clamps done to [0, total]; a total of zero or less shows 100%. Rate and time left need elapsed
// time and some progress: 50 MiB of 200 MiB in 10 s gives 25%, 5.00 MiB/s and 0:30 left.
std::string progress_text(const std::string& label, int64_t done, int64_t total, int64_t elapsed_ms,
                          int width, ProgressUnit unit) {
  done = std::clamp<int64_t>(done, 0, std::max<int64_t>(total, 0));
  const int percent = total > 0 ? static_cast<int>(static_cast<double>(done) * 100 / total) : 100;
  std::string text = label + " " + std::to_string(percent) + "%  ";
  if (unit == ProgressUnit::kEdits) {
    text += grouped(done) + " of " + edits_text(total);
  } else {
    text += bytes_text(done) + " of " + bytes_text(total);
  }
  if (elapsed_ms > 0 && done > 0) {
    const double rate = static_cast<double>(done) * 1000 / static_cast<double>(elapsed_ms);
    text += "  " + amount_text(static_cast<int64_t>(rate), unit) + "/s  " +
            duration_text(static_cast<int64_t>(static_cast<double>(total - done) / rate + 0.5)) +
            " left";
  }
  // A negative width gives empty text, which the console draw then skips.
  if (width < 0) width = 0;
  if (text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
  return text;
}

Progress& progress() {
  static Progress the_progress;
  return the_progress;
}

// Ends the previous stretch first, erasing its line. The counters are set even when nothing will
// show. place_ stays kNone unless standard error shows a status, and it also stays kNone for a
// listing on an unredirected console.
void Progress::begin(const std::string& label, int64_t total, bool listing, ProgressUnit unit) {
  end();
  label_ = label;
  total_ = total;
  unit_ = unit;
  done_ = 0;
  started_ = steady_milliseconds();
  next_draw_ = started_ + kFirstDrawMs;
  place_ = Place::kNone;
  running_ = true;
  if (!error_output_shows_status()) return;
  // Runs once per program, however many stretches begin.
  static const bool hooks = [] {
    std::atexit(erase_at_exit);
    on_interruption(erase_on_interruption);
    set_before_output(hide_before_output);
    return true;
  }();
  (void)hooks;
  colour_ = status_colours_wanted();
  const ConsoleState& console = console_state();
  const bool on_console = console.output != nullptr && !console.redirected;
  if (on_console && listing) return;
  place_ = on_console ? Place::kConsole : Place::kErrorOutput;
}

// Keeps done even when hidden, but draws only once next_draw_ has passed. A stretch under a second
// therefore never shows, and later draws come at most every kRedrawMs.
void Progress::reach(int64_t done) {
  done_ = done;
  if (place_ == Place::kNone) return;
  const int64_t now = steady_milliseconds();
  if (now < next_draw_) return;
  next_draw_ = now + kRedrawMs;
  draw(now);
}

void Progress::draw(int64_t now) {
  if (place_ == Place::kErrorOutput) {
    const std::string text =
        progress_text(label_, done_, total_, now - started_, error_output_columns() - 1, unit_);
    draw_error_status(text, colour_);
    // drawn_ tells hide that there is a line to erase; on the console it is also how many blanks
    // cover it.
    drawn_ = static_cast<int>(text.size());
    shown_place = 2;
    return;
  }
  // On the console: at the cursor, on the line the next output takes (which
  // first scrolls the bottom row up, as that output would), the library's
  // cursor left where it is.
  ConsoleState& state = console_state();
  hide();
  refresh_cursor();
  if (state.row == state.last_row) {
    scroll_up(state.fill_attribute);
    // Moves the cursor up with the scrolled text.
    --state.row;
    place_cursor();
  }
  const std::string text =
      progress_text(label_, done_, total_, now - started_, state.last_column - state.column, unit_);
  if (text.empty()) return;
  write_run(text.data(), text.size(), colour_ ? kProgressAttribute : state.text_attribute, false);
  place_cursor();
  show_output();
  drawn_ = static_cast<int>(text.size());
  shown_place = 1;
}

// Returns at once when nothing is drawn, so the hooks may call it at any time. On the console the
// drawn width is overwritten with blanks in the fill colour.
void Progress::hide() {
  if (drawn_ == 0) return;
  if (place_ == Place::kErrorOutput) {
    draw_error_status("", false);
  } else {
    ConsoleState& state = console_state();
    const std::string blank(static_cast<size_t>(drawn_), ' ');
    write_run(blank.data(), blank.size(), state.fill_attribute, false);
    place_cursor();
    show_output();
  }
  drawn_ = 0;
  shown_place = 0;
  // The next update draws it again at once.
  next_draw_ = std::min(next_draw_, steady_milliseconds());
}

void Progress::hide_from_console() {
  if (place_ == Place::kConsole) hide();
}

// Only place_ and running_ mark the stretch as over; the label and counters stay, and a later
// reach draws nothing.
void Progress::end() {
  hide();
  place_ = Place::kNone;
  running_ = false;
}

}  // namespace kv
