/*
 * Gives each standard stream that has no handle the null device, read-only for input and
 * write-only for the two outputs, and remembers whether input was the one missing.
 */
#include <windows.h>

#include "platform/standard_streams.h"

namespace kv {
namespace {

bool input_missing = false;

bool is_missing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

}  // namespace

void open_missing_standard_streams() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD stream : streams) {
    if (!is_missing(GetStdHandle(stream))) continue;
    const bool input = stream == STD_INPUT_HANDLE;
    if (input) input_missing = true;
    const HANDLE null_device =
        CreateFileA("NUL", input ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // If NUL cannot be opened the stream stays missing, but input_missing is still set.
    if (!is_missing(null_device)) SetStdHandle(stream, null_device);
  }
}

bool standard_input_was_missing() { return input_missing; }

}  // namespace kv
