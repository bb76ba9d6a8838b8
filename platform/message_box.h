// The system's modal message box (MessageBoxA with no owner window).
#pragma once

#include <cstdint>

namespace kv {

// Button numbers a message box returns.
enum MessageBoxButton : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
  kIdTryAgain = 10,
  kIdContinue = 11,
};

// Shows `text` under the title `caption` with the buttons the style selects,
// waits until one is pressed and returns its number; 0 when no box can be shown.
int show_message_box(const char* text, const char* caption, int32_t style);

}  // namespace kv
