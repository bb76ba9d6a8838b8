// The system's Open and Save As dialogs (GetOpenFileNameA, GetSaveFileNameA).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

struct FileDialogRequest {
  const char* title;
  bool save;            // Save As; otherwise Open, where several files may be chosen
  const char* filters;  // description NUL pattern NUL ..., ended by one more NUL
  const char* message;  // shown under the list; empty for none
};

// Shows the dialog and waits. On a confirmed choice `buffer` holds one full
// path, or (several files chosen) the folder, a NUL, each name followed by a
// NUL and one more NUL; `name_offset` is where the first name starts. False
// when the user cancelled, or the dialog could not be shown or its result
// does not fit the buffer.
bool show_file_dialog(const FileDialogRequest& request, char* buffer, size_t buffer_size,
                      uint16_t& name_offset);

}  // namespace kv
