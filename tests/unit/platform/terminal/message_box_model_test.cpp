// Message box buttons, default button, keys and layout.
#include "platform/terminal/message_box_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace kv {
namespace {

constexpr int kLeft = 224 * 256 + 75;
constexpr int kRight = 224 * 256 + 77;

std::vector<std::string> labels(const MessageBoxModel& model) {
  std::vector<std::string> result;
  for (const auto& button : model.buttons()) result.push_back(button.label);
  return result;
}

TEST(MessageBoxModel, StyleChoosesTheButtons) {
  const std::vector<std::vector<std::string>> expected = {
      {"OK"},           {"OK", "Cancel"},           {"Abort", "Retry", "Ignore"},
      {"Yes", "No", "Cancel"}, {"Yes", "No"},       {"Retry", "Cancel"},
      {"Cancel", "Try Again", "Continue"},
  };
  for (int style = 0; style < 7; ++style)
    EXPECT_EQ(labels(MessageBoxModel(style | 0x40)), expected[style]) << style;
  EXPECT_FALSE(MessageBoxModel(7).valid());
  EXPECT_EQ(MessageBoxModel(7).handle_key(13), 0);
}

TEST(MessageBoxModel, KeysPressButtons) {
  struct Case {
    int style;
    std::vector<int> keys;
    std::optional<int> result;
  } cases[] = {
      {0, {13}, kIdOk},
      {0, {27}, kIdOk},  // a box with only OK takes Esc as OK
      {1, {27}, kIdCancel},
      {4, {27}, std::nullopt},  // no Cancel button: Esc does nothing
      {4, {13}, kIdYes},
      {4, {kRight, 13}, kIdNo},
      {4, {kRight, kRight, 13}, kIdYes},  // focus wraps round
      {4, {kLeft, 13}, kIdNo},
      {4, {'n'}, kIdNo},
      {2, {'I'}, kIdIgnore},
      {3, {9, 9, ' '}, kIdCancel},
      {4 | 0x100, {13}, kIdNo},           // second button as default
      {3 | 0x200, {13}, kIdCancel},       // third
      {4 | 0x200, {13}, kIdYes},          // no third button: the first
      {6, {'t'}, kIdTryAgain},
      {5, {224 * 256 + 72, 13}, kIdRetry},  // other keys change nothing
  };
  for (const Case& c : cases) {
    MessageBoxModel model(c.style);
    std::optional<int> result;
    for (int key : c.keys) result = model.handle_key(key);
    EXPECT_EQ(result, c.result) << "style " << c.style;
  }
}

TEST(MessageBoxLayout, FramesTheTextAndCentresTheButtons) {
  MessageBoxModel model(1);
  const MessageBoxLayout layout = lay_out_message_box("Done\nsecond line", "Title", model, 80, 25);
  ASSERT_EQ(layout.rows.size(), 7u);
  for (const std::string& row : layout.rows) EXPECT_EQ(row.size(), layout.rows[0].size());
  EXPECT_EQ(layout.rows[0].substr(1, 7), " Title ");
  EXPECT_EQ(layout.rows[3].substr(2, 11), "second line");
  EXPECT_NE(layout.rows[layout.button_row].find("[>OK<]  [ Cancel ]"), std::string::npos);
  const auto [column, width] = layout.button_spans[1];
  EXPECT_EQ(layout.rows[layout.button_row].substr(column, width), "[ Cancel ]");
}

TEST(MessageBoxLayout, WrapsLongTextAndGivesUpOnTinyScreens) {
  MessageBoxModel model(0);
  const MessageBoxLayout layout = lay_out_message_box(std::string(30, 'w') + " " + std::string(30, 'x'),
                                                      "", model, 40, 25);
  for (const std::string& row : layout.rows) EXPECT_LE(row.size(), 38u);
  EXPECT_EQ(layout.rows.size(), 7u);  // the text took two lines
  EXPECT_TRUE(lay_out_message_box("x", "", MessageBoxModel(2), 20, 25).rows.empty());
  EXPECT_TRUE(lay_out_message_box("x\ny\nz", "", model, 80, 7).rows.empty());
}

TEST(MessageBoxLayout, LaysOutUtf8ByColumnsAndGivesItToDrawOnItsOwn) {
  // 日本語 テキスト takes 15 columns (its ideographs and kana two each), the
  // caption 5: each row is 19 columns wide, the frame's bytes one each.
  const MessageBoxLayout layout = lay_out_message_box(
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
      "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", MessageBoxModel(0), 80, 25);
  EXPECT_EQ(layout.width, 19);
  ASSERT_EQ(layout.texts.size(), 2u);
  EXPECT_EQ(layout.texts[0].row, 0);
  EXPECT_EQ(layout.texts[0].text, " \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 ");
  EXPECT_EQ(layout.rows[0], "\xDA " + layout.texts[0].text.substr(1) + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(layout.texts[1].row, 2);
  EXPECT_EQ(layout.texts[1].column, 2);
  EXPECT_EQ(layout.rows[2], "\xB3 " + layout.texts[1].text + " \xB3");
  // Wrapped by columns: 30 Greek letters and a space fit a line of 34 columns.
  std::string omegas, xis;
  for (int i = 0; i < 30; ++i) omegas += "\xCF\x89", xis += "\xCE\xBE";
  const MessageBoxLayout wrapped =
      lay_out_message_box(omegas + " " + xis, "", MessageBoxModel(0), 40, 25);
  ASSERT_EQ(wrapped.texts.size(), 3u);
  EXPECT_EQ(wrapped.texts[1].text, omegas + " ");
  EXPECT_EQ(wrapped.texts[2].text, xis);
  // Code page 437 text keeps a column a byte and is not drawn again.
  const MessageBoxLayout boxed = lay_out_message_box("\xC4\xC4\xBF", "", MessageBoxModel(0), 80, 25);
  EXPECT_EQ(boxed.rows[2], "\xB3 \xC4\xC4\xBF    \xB3");
  EXPECT_TRUE(std::none_of(boxed.texts.begin(), boxed.texts.end(),
                           [](const MessageBoxLayout::Text& t) { return t.row == 2; }));
}

}  // namespace
}  // namespace kv
