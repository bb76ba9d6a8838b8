// The message box on Linux: drawn over the terminal, answered with keys.
#include <string>

#include "platform/message_box.h"
#include "platform/posix/terminal_overlay.h"
#include "platform/terminal/message_box_model.h"

namespace kv {
namespace {

constexpr Attribute kBoxColours = 0x70;     // black on light grey
constexpr Attribute kTitleColours = 0x1F;   // bright white on blue
constexpr Attribute kFocusColours = 0x1F;

}  // namespace

int show_message_box(const char* text, const char* caption, int32_t style) {
  MessageBoxModel model(style);
  if (!model.valid()) return 0;
  TerminalOverlay overlay;
  if (!overlay.open()) return 0;
  for (;;) {
    const MessageBoxLayout layout =
        lay_out_message_box(text, caption, model, overlay.columns(), overlay.rows());
    if (layout.rows.empty()) return 0;
    const int width = layout.width;
    const int left = (overlay.columns() - width) / 2;
    const int top = (overlay.rows() - static_cast<int>(layout.rows.size())) / 2;
    for (size_t i = 0; i < layout.rows.size(); ++i)
      overlay.draw(left, top + static_cast<int>(i), layout.rows[i], i == 0 ? kTitleColours : kBoxColours);
    // A caption or text in UTF-8 over its row, on its own beside the frame.
    for (const MessageBoxLayout::Text& shown : layout.texts)
      overlay.draw(left + shown.column, top + shown.row, shown.text,
                   shown.row == 0 ? kTitleColours : kBoxColours);
    const auto& [focus_column, focus_width] = layout.button_spans[model.focus()];
    overlay.draw(left + focus_column, top + layout.button_row,
                 layout.rows[layout.button_row].substr(focus_column, focus_width), kFocusColours);
    overlay.show();
    if (const auto pressed = model.handle_key(overlay.read_key())) return *pressed;
  }
}

}  // namespace kv
