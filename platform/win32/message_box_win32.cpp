#include <windows.h>

#include "platform/console.h"
#include "platform/message_box.h"
#include "platform/win32/wide_text.h"

namespace kv {

// The texts in UTF-8, as every text of the program; the wide function shows
// them whole, where the A function would put code-page look-alikes.
int show_message_box(const char* text, const char* caption, int32_t style) {
  standard_console().flush();
  return MessageBoxW(nullptr, wide_for_display(text).c_str(), wide_for_display(caption).c_str(),
                     static_cast<UINT>(style));
}

}  // namespace kv
