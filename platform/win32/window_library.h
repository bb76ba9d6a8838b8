// Functions of the system's window libraries (user32, gdi32, comdlg32),
// loaded when a message box or a file dialog is first shown. The programs do
// not import those libraries: loading them at start, with what they load in
// turn (fonts, printers, the display), is most of what starting the program
// costs under Wine, and a listing or a patch never needs them.
#pragma once

#include <windows.h>

namespace kv {

// The function `name` of the system library `library` ("user32.dll"), taken
// from the system folder alone; null when either cannot be loaded. The
// library stays loaded for the rest of the run.
template <typename Function>
Function window_function(const wchar_t* library, const char* name) {
  const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace kv
