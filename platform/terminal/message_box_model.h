// What a message box shows and how it answers keys, apart from any screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class MessageBoxModel {
 public:
  struct Button {
    const char* label;
    int id;
    char mnemonic;  // 0: none
  };

  // The low four bits of the style choose the buttons, bits 8 and 9 the
  // default one; a style whose buttons do not exist gives no buttons.
  explicit MessageBoxModel(int32_t style);

  bool valid() const { return !buttons_.empty(); }
  const std::vector<Button>& buttons() const { return buttons_; }
  size_t focus() const { return focus_; }

  // Acts on a console key code (224 x 256 + second code for the arrows); the
  // button number once a button is pressed.
  std::optional<int> handle_key(int code);

 private:
  bool has(int id) const;

  std::vector<Button> buttons_;
  size_t focus_ = 0;
};

// The box's rows, each exactly `width` columns, of code page 437 glyph codes
// (the frame's among them), for a screen of at most `screen_width` columns: a
// title row, the text wrapped to fit, and a row of buttons. Empty when even a
// small box does not fit. A caption or a text that reads whole as UTF-8 is
// laid out by a terminal's columns (two for a wide character), and is also
// given in `texts`, to be drawn over the rows on its own, where it reads as
// UTF-8 beside the frame.
struct MessageBoxLayout {
  struct Text {
    int row;
    int column;
    std::string text;
  };
  int width = 0;
  std::vector<std::string> rows;
  std::vector<Text> texts;
  int button_row = 0;
  std::vector<std::pair<int, int>> button_spans;  // first column, width; per button
};
MessageBoxLayout lay_out_message_box(const std::string& text, const std::string& caption,
                                     const MessageBoxModel& model, int screen_width,
                                     int screen_height);

}  // namespace kv
