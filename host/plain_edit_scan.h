// The patch reader's common case, read without the engine: edits of plain
// digits, each on a line after the one before, as a listing writes them
// (script/patch_reader.lua, NEXT_PLAIN_EDIT). The same edits, in the same
// order, that the script would keep; whatever this stops at is left to the
// script, also every edit that the script refuses as mistyped or cut.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Where the edits kept go: room for an edit's old bytes followed by its new
// bytes, which the scan then writes; `kept` follows each.
class PlainEditSink {
 public:
  virtual ~PlainEditSink() = default;
  virtual char* room(int64_t offset, size_t length) = 0;
  virtual void kept() {}
};

enum class PlainStop {
  kOther,     // text that is no such edit, or the end of the text at its end
  kMoreText,  // the text ends inside what may still be such an edit
  kRefused,   // an edit the reader refuses outright
};

struct PlainRun {
  size_t stop = 0;  // where the text not read starts: a line break, or after the last data
  PlainStop why = PlainStop::kOther;
  bool in_data = false;  // kMoreText: the text ends inside an edit's old or new digits
  const char* refusal = nullptr;  // kRefused: the line that says why
  size_t refused_at = 0;          // kRefused: where the refused edit's offset begins
};

// Reads such edits from position `p` of `text` (0-based) on, each checked
// against the file's `size`. `ended`: no text follows. `whole_lines`: an
// edit is kept only once the end of its line is in the text, so that
// reading can go on with more text from its line break; otherwise an edit
// whose remark runs to the end of the text is kept and the run stops after
// its data.
PlainRun scan_plain_edits(const unsigned char* text, size_t length, size_t p, bool ended,
                          bool whole_lines, int64_t size, PlainEditSink& sink);

// The line ends (LF, CR, or CR LF as one) in [from, to) of `text`, which
// ends at `end`: a CR at to - 1 counts only when no LF follows it.
int64_t count_line_ends(const char* from, const char* to, const char* end);

}  // namespace kv
