#include <windows.h>

#include "platform/console.h"
#include "platform/message_box.h"

namespace kv {

int show_message_box(const char* text, const char* caption, int32_t style) {
  standard_console().flush();
  return MessageBoxA(nullptr, text, caption, static_cast<UINT>(style));
}

}  // namespace kv
