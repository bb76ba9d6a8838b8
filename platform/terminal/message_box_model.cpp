/*
 * Describes a message box and lays it out as text rows. The style's low four bits pick a fixed set
 * of buttons, and bits 8 and 9 pick which one starts focused. handle_key moves that focus or
 * answers with a button id. lay_out_message_box measures the buttons, wraps the text to the screen
 * and sizes the box. It then builds a top border carrying the caption, a blank row, the text,
 * another blank row, the button row and a bottom border. UTF-8 caption and text are also listed
 * separately in texts with their positions.
 */
#include "platform/terminal/message_box_model.h"

#include <algorithm>
#include <cctype>
#include "platform/key_codes.h"

#include "platform/console_text.h"
#include "platform/message_box.h"

namespace kv {
namespace {

using namespace keys;


// OK and Cancel have no letter (0), so only Enter, Space, Esc and focus reach them.
constexpr MessageBoxModel::Button kOk{"OK", kIdOk, 0};
constexpr MessageBoxModel::Button kCancel{"Cancel", kIdCancel, 0};
constexpr MessageBoxModel::Button kAbort{"Abort", kIdAbort, 'a'};
constexpr MessageBoxModel::Button kRetry{"Retry", kIdRetry, 'r'};
constexpr MessageBoxModel::Button kIgnore{"Ignore", kIdIgnore, 'i'};
constexpr MessageBoxModel::Button kYes{"Yes", kIdYes, 'y'};
constexpr MessageBoxModel::Button kNo{"No", kIdNo, 'n'};
constexpr MessageBoxModel::Button kTryAgain{"Try Again", kIdTryAgain, 't'};
constexpr MessageBoxModel::Button kContinue{"Continue", kIdContinue, 'c'};

// The columns of a piece of a text, and its head that fits `width` columns:
// by a terminal's columns in a text that reads whole as UTF-8, else a column
// a byte.
size_t columns_of(const std::string& piece, bool utf8) {
  return utf8 ? terminal_columns(piece.data(), piece.size()) : piece.size();
}
std::string head_of(const std::string& piece, size_t width, bool utf8) {
  return utf8 ? fit_columns(piece, width) : piece.substr(0, width);
}

// Breaks the text into lines of at most `width` columns, at line feeds and,
// where a line is too long, after its last space that fits.
std::vector<std::string> wrap(const std::string& text, size_t width, bool utf8) {
  // Always ends with a push, so empty text gives one empty line and a final '\n' adds an empty
  // line.
  std::vector<std::string> lines;
  std::string line;
  auto push = [&] {
    lines.push_back(line);
    line.clear();
  };
  for (size_t at = 0; at < text.size();) {
    // In UTF-8 mode a whole character is taken at once, so a cut never splits one. byte is its
    // lead byte.
    const size_t size = utf8 ? character_length(text.data() + at, text.size() - at) : 1;
    const char byte = text[at];
    at += size;
    // '\r' is dropped so that "\r\n" breaks the line once.
    if (byte == '\r') continue;
    if (byte == '\n') {
      push();
      continue;
    }
    if (byte == '\t')
      line += ' ';
    else
      line.append(text, at - size, size);
    if (columns_of(line, utf8) > width) {
      const size_t fits = head_of(line, width, utf8).size();
      const size_t space = line.rfind(' ', fits);
      // At width 10, "hello big w" fits as "hello big ", and the space at 9 gives cut 10. The line
      // "hello big " is pushed and "w" carries on. With no usable space, the word is split at
      // fits.
      const size_t cut = (space != std::string::npos && space > 0) ? space + 1 : fits;
      std::string rest = line.substr(cut);
      line.erase(cut);
      push();
      line = rest;
    }
  }
  push();
  return lines;
}

}  // namespace

MessageBoxModel::MessageBoxModel(int32_t style) {
  // Values 7 to 15 leave buttons_ empty, which makes valid() false.
  switch (style & 0x0F) {
    case 0: buttons_ = {kOk}; break;
    case 1: buttons_ = {kOk, kCancel}; break;
    case 2: buttons_ = {kAbort, kRetry, kIgnore}; break;
    case 3: buttons_ = {kYes, kNo, kCancel}; break;
    case 4: buttons_ = {kYes, kNo}; break;
    case 5: buttons_ = {kRetry, kCancel}; break;
    case 6: buttons_ = {kCancel, kTryAgain, kContinue}; break;
    default: break;
  }
  // For example, style 0x103 gives Yes, No and Cancel, with No focused. A default past the last
  // button falls back to the first.
  const size_t default_button = static_cast<size_t>((style >> 8) & 3);
  focus_ = default_button < buttons_.size() ? default_button : 0;
}

bool MessageBoxModel::has(int id) const {
  return std::any_of(buttons_.begin(), buttons_.end(), [id](const Button& b) { return b.id == id; });
}

std::optional<int> MessageBoxModel::handle_key(int code) {
  // A box with no buttons answers 0 to any key.
  if (buttons_.empty()) return 0;
  if (code == kEnter || code == ' ') return buttons_[focus_].id;
  // Esc is Cancel where there is one; a box with only OK takes it as OK.
  if (code == kEsc) {
    if (has(kIdCancel)) return kIdCancel;
    if (buttons_.size() == 1 && buttons_[0].id == kIdOk) return kIdOk;
    return std::nullopt;
  }
  // Focus wraps in both directions: with three buttons, Left from 0 gives (0 + 3 - 1) % 3 = 2.
  if (code == kRight || code == kTab) focus_ = (focus_ + 1) % buttons_.size();
  if (code == kLeft) focus_ = (focus_ + buttons_.size() - 1) % buttons_.size();
  // The range test keeps the arrow codes (224 x 256 + second code) out. tolower lets 'Y' and 'y'
  // both pick Yes.
  if (code > 0 && code < 256) {
    for (const Button& button : buttons_)
      if (button.mnemonic != 0 && std::tolower(code) == button.mnemonic) return button.id;
  }
  return std::nullopt;
}

MessageBoxLayout lay_out_message_box(const std::string& text, const std::string& caption,
                                     const MessageBoxModel& model, int screen_width,
                                     int screen_height) {
  MessageBoxLayout layout;
  // "[ label ]" per button, two spaces between them.
  int buttons_width = 0;
  for (const MessageBoxModel::Button& button : model.buttons())
    buttons_width += static_cast<int>(std::char_traits<char>::length(button.label)) + 4 + 2;
  buttons_width -= 2;

  const int widest = screen_width - 2;
  // The box is at most inner_limit + 4 = screen_width - 2 columns wide.
  const int inner_limit = widest - 4;  // a border and a space on each side
  // Returns a layout with width 0 and no rows when the buttons do not fit or fewer than 8 inner
  // columns are left.
  if (inner_limit < buttons_width || inner_limit < 8) return layout;
  const bool text_utf8 = reads_as_utf8(text.data(), text.size());
  const bool caption_utf8 = reads_as_utf8(caption.data(), caption.size());
  std::vector<std::string> lines = wrap(text, static_cast<size_t>(inner_limit), text_utf8);
  int inner =
      std::max(buttons_width, static_cast<int>(columns_of(caption, caption_utf8)) + 2);
  for (const std::string& line : lines)
    inner = std::max(inner, static_cast<int>(columns_of(line, text_utf8)));
  inner = std::min(inner, inner_limit);
  const int width = inner + 4;

  // Five rows besides the text: the top border, two blank rows, the button row and the bottom
  // border.
  const int height = static_cast<int>(lines.size()) + 5;
  if (height > screen_height) return layout;

  // Code page 437 box drawing bytes.
  const char top_left = '\xDA', top_right = '\xBF', bottom_left = '\xC0', bottom_right = '\xD9';
  const char horizontal = '\xC4', vertical = '\xB3';

  layout.width = width;
  std::string title(1, ' ');  // appended: GCC 12 warns falsely about " " + a temporary
  // The caption is cut to width - 4 columns, so the title, with its two spaces and the two
  // corners, never passes the row's end.
  title.append(head_of(caption, static_cast<size_t>(width - 4), caption_utf8)).push_back(' ');
  const size_t title_columns = columns_of(title, caption_utf8);
  std::string top(1, top_left);
  top += title;
  top.append(static_cast<size_t>(width - 2) - title_columns, horizontal);
  top += top_right;
  // The caption sits at row 0, starting just after the corner.
  if (caption_utf8) layout.texts.push_back({0, 1, title});
  layout.rows.push_back(top);

  auto body = [&](const std::string& content, bool utf8) {
    // Each row is the border, a space, content padded or cut to width - 3 columns, then the
    // border, which makes exactly width columns.
    const std::string shown = head_of(content, static_cast<size_t>(width - 3), utf8);
    std::string row = std::string(1, vertical) + " " + shown;
    row.append(static_cast<size_t>(width - 3) - columns_of(shown, utf8), ' ');
    layout.rows.push_back(row + vertical);
  };
  body("", false);
  for (const std::string& line : lines) {
    // The row index is that of the row about to be pushed, and column 2 lies after the border and
    // the space.
    if (text_utf8) layout.texts.push_back({static_cast<int>(layout.rows.size()), 2, line});
    body(line, text_utf8);
  }
  body("", false);

  std::string button_row;
  // Centres the buttons within inner, counting from the box's left edge. body adds the first 2
  // columns, so only column - 2 spaces lead. With inner 30 and buttons 18, column is 8.
  int column = 2 + (inner - buttons_width) / 2;
  button_row.assign(static_cast<size_t>(column - 2), ' ');
  for (size_t i = 0; i < model.buttons().size(); ++i) {
    const std::string label = model.buttons()[i].label;
    // The focused form has the same length, so the row keeps buttons_width columns.
    const std::string shown = i == model.focus() ? "[>" + label + "<]" : "[ " + label + " ]";
    // Spans are counted from the box's left edge.
    layout.button_spans.emplace_back(column, static_cast<int>(shown.size()));
    button_row += shown + "  ";
    column += static_cast<int>(shown.size()) + 2;
  }
  layout.button_row = static_cast<int>(layout.rows.size());
  body(button_row, false);

  std::string bottom(static_cast<size_t>(width), horizontal);
  bottom.front() = bottom_left;
  bottom.back() = bottom_right;
  layout.rows.push_back(bottom);
  return layout;
}

}  // namespace kv
