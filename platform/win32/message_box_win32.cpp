#include <windows.h>

#include "platform/console.h"
#include "platform/message_box.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_library.h"

namespace kv {

// The texts in UTF-8, as every text of the program; the wide function shows
// them whole, where the A function would put code-page look-alikes. Without
// the window library no box is shown, as when MessageBoxW itself fails.
int show_message_box(const char* text, const char* caption, int32_t style) {
  standard_console().flush();
  static const auto message_box =
      window_function<decltype(&MessageBoxW)>(L"user32.dll", "MessageBoxW");
  if (message_box == nullptr) return 0;
  return message_box(nullptr, wide_for_display(text).c_str(), wide_for_display(caption).c_str(),
                     static_cast<UINT>(style));
}

}  // namespace kv
