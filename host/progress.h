// The progress line of long work (a listing, reading a patch, its check and
// its writes), for the tool alone.
//
// Nothing is shown for work that ends within about a second, nor unless
// standard error is a terminal that can show it. When standard output is that
// terminal too, the line is drawn through the console, at the cursor, on the
// line that the next output takes, and taken away before any output; a
// listing shown there shows none (its lines are its progress). Otherwise the
// line goes to standard error alone. It is erased when the work ends, on every
// way out of the process, and on Ctrl+C.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// What the work counts: bytes (a listing, reading a patch), or edits (the
// check and the writes of a patch, whose bytes say little: a 6 GiB patch of
// one-byte edits holds few bytes of edits).
enum class ProgressUnit { kBytes, kEdits };

// The line's text: what runs, the part done as a percentage and in units of
// the total, the rate, and the time left; at most `width` characters.
std::string progress_text(const std::string& label, int64_t done, int64_t total, int64_t elapsed_ms,
                          int width, ProgressUnit unit = ProgressUnit::kBytes);

class Progress {
 public:
  // Starts a stretch of work of `total` units; `listing` for work whose own
  // output shows its progress on a console.
  void begin(const std::string& label, int64_t total, bool listing,
             ProgressUnit unit = ProgressUnit::kBytes);
  // Whether the stretch begun last has this label and total and runs still.
  bool runs(const std::string& label, int64_t total) const {
    return running_ && label == label_ && total == total_;
  }
  // The units done so far; redraws the line a few times a second.
  void reach(int64_t done);
  void advance(int64_t by) { reach(done_ + by); }
  // The work ended: the line is erased.
  void end();
  // Takes the line away; the next update draws it again.
  void hide();
  // The same when the line is drawn through the console, before other
  // output reaches it.
  void hide_from_console();

 private:
  enum class Place { kNone, kConsole, kErrorOutput };

  void draw(int64_t now);

  Place place_ = Place::kNone;
  std::string label_;
  int64_t total_ = 0;
  ProgressUnit unit_ = ProgressUnit::kBytes;
  int64_t done_ = 0;
  int64_t started_ = 0;
  int64_t next_draw_ = 0;
  int drawn_ = 0;  // the characters shown now; 0 when nothing is
  bool colour_ = false;
  bool running_ = false;
};

Progress& progress();

}  // namespace kv
