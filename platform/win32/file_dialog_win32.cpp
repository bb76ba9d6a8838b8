// The Open and Save As dialogs of the common dialog library, centred on the
// desktop, with the script's message in a text line under the standard
// controls. The layout is made by a hook procedure when the dialog starts.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/file_dialog.h"

namespace kv {
namespace {

constexpr int kLineHeight = 13;         // pixels per line of the message
constexpr int kMessageMargin = 2;
constexpr int kHeightGivenBack = 28;    // taken off the height the system chose
constexpr int kMessageLeft = 7;
constexpr int kMessageWidth = 440;
constexpr int kMessageAboveBottom = 30;

constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT |
                             OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_NODEREFERENCELINKS;
// Save As takes one name, which need not exist yet: the common dialogs accept
// neither several names nor OFN_FILEMUSTEXIST there.
constexpr DWORD kSaveFlags =
    OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_NODEREFERENCELINKS;

int message_height(const char* message) {
  if (*message == 0) return 0;
  const int lines = 1 + static_cast<int>(std::count(message, message + std::strlen(message), '\n'));
  return kLineHeight * lines + kMessageMargin;
}

// The hook is the dialog procedure of the Explorer-style child dialog; its
// parent is the dialog frame. Any message but the first is left to the
// dialog's own procedure by returning 0.
UINT_PTR CALLBACK lay_out_dialog(HWND child, UINT message, WPARAM, LPARAM parameter) {
  if (message != WM_INITDIALOG) return 0;
  const auto* description = reinterpret_cast<const OPENFILENAMEA*>(parameter);
  const char* text = reinterpret_cast<const char*>(description->lCustData);
  const HWND frame = GetParent(child);
  const int extra = message_height(text);

  RECT desktop;
  RECT box;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(frame, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top - kHeightGivenBack + extra;
  const int left = desktop.left + (desktop.right - desktop.left) / 2 - width / 2;
  const int top = desktop.top + (desktop.bottom - desktop.top) / 2 - height / 2;
  MoveWindow(frame, left, top, width, height, FALSE);

  if (extra != 0) {
    const HWND label = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, kMessageLeft,
                                       height - kMessageAboveBottom - extra, kMessageWidth,
                                       extra + 3, frame, nullptr, nullptr, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  }
  ShowWindow(frame, SW_SHOWNORMAL);
  return 0;
}

}  // namespace

bool show_file_dialog(const FileDialogRequest& request, char* buffer, size_t buffer_size,
                      uint16_t& name_offset) {
  standard_console().flush();
  OPENFILENAMEA description{};
  // The size without the fields added after Windows 2000: no places bar.
  description.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  description.lpstrFilter = request.filters;
  description.lpstrFile = buffer;
  description.nMaxFile = static_cast<DWORD>(std::min<size_t>(buffer_size, 0xFFFFFFFF));
  description.lpstrTitle = request.title;
  description.Flags = request.save ? kSaveFlags : kOpenFlags;
  description.lpfnHook = lay_out_dialog;
  description.lCustData = reinterpret_cast<LPARAM>(request.message);
  const BOOL chosen =
      request.save ? GetSaveFileNameA(&description) : GetOpenFileNameA(&description);
  if (!chosen) return false;
  name_offset = description.nFileOffset;
  return true;
}

}  // namespace kv
