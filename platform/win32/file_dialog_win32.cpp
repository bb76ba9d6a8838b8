// The Open and Save As dialogs of the common dialog library, centred on the
// desktop, with the script's message in a text line under the standard
// controls. The layout is made by a hook procedure when the dialog starts.
#include <windows.h>

// After windows.h, whose types it uses.
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/file_dialog.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_library.h"

namespace kv {
namespace {

// The window functions the dialogs use, loaded at the first dialog.
struct DialogFunctions {
  decltype(&GetOpenFileNameW) get_open_file_name =
      window_function<decltype(&GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
  decltype(&GetSaveFileNameW) get_save_file_name =
      window_function<decltype(&GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
  decltype(&GetParent) get_parent =
      window_function<decltype(&GetParent)>(L"user32.dll", "GetParent");
  decltype(&GetDesktopWindow) get_desktop_window =
      window_function<decltype(&GetDesktopWindow)>(L"user32.dll", "GetDesktopWindow");
  decltype(&GetWindowRect) get_window_rect =
      window_function<decltype(&GetWindowRect)>(L"user32.dll", "GetWindowRect");
  decltype(&MoveWindow) move_window =
      window_function<decltype(&MoveWindow)>(L"user32.dll", "MoveWindow");
  decltype(&CreateWindowExW) create_window =
      window_function<decltype(&CreateWindowExW)>(L"user32.dll", "CreateWindowExW");
  decltype(&SendMessageW) send_message =
      window_function<decltype(&SendMessageW)>(L"user32.dll", "SendMessageW");
  decltype(&ShowWindow) show_window =
      window_function<decltype(&ShowWindow)>(L"user32.dll", "ShowWindow");
  decltype(&GetStockObject) get_stock_object =
      window_function<decltype(&GetStockObject)>(L"gdi32.dll", "GetStockObject");

  bool complete() const {
    return get_open_file_name && get_save_file_name && get_parent && get_desktop_window &&
           get_window_rect && move_window && create_window && send_message && show_window &&
           get_stock_object;
  }
};

const DialogFunctions& dialog_functions() {
  static const DialogFunctions functions;
  return functions;
}

constexpr int kLineHeight = 13;  // pixels per line of the message
constexpr int kMessageMargin = 2;
constexpr int kHeightGivenBack = 28;  // taken off the height the system chose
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

// The message and its UTF-16 form, which the hook shows.
struct Message {
  const char* text;
  std::wstring shown;
};

// The hook is the dialog procedure of the Explorer-style child dialog; its
// parent is the dialog frame. Any message but the first is left to the
// dialog's own procedure by returning 0.
UINT_PTR CALLBACK lay_out_dialog(HWND child, UINT message, WPARAM, LPARAM parameter) {
  if (message != WM_INITDIALOG) return 0;
  const DialogFunctions& call = dialog_functions();
  const auto* description = reinterpret_cast<const OPENFILENAMEW*>(parameter);
  const auto* text = reinterpret_cast<const Message*>(description->lCustData);
  const HWND frame = call.get_parent(child);
  const int extra = message_height(text->text);

  RECT desktop;
  RECT box;
  call.get_window_rect(call.get_desktop_window(), &desktop);
  call.get_window_rect(frame, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top - kHeightGivenBack + extra;
  const int left = desktop.left + (desktop.right - desktop.left) / 2 - width / 2;
  const int top = desktop.top + (desktop.bottom - desktop.top) / 2 - height / 2;
  call.move_window(frame, left, top, width, height, FALSE);

  if (extra != 0) {
    const HWND label =
        call.create_window(0, L"STATIC", text->shown.c_str(), WS_CHILD | WS_VISIBLE, kMessageLeft,
                           height - kMessageAboveBottom - extra, kMessageWidth, extra + 3, frame,
                           nullptr, nullptr, nullptr);
    call.send_message(label, WM_SETFONT,
                      reinterpret_cast<WPARAM>(call.get_stock_object(DEFAULT_GUI_FONT)), FALSE);
  }
  call.show_window(frame, SW_SHOWNORMAL);
  return 0;
}

// The names chosen, in UTF-16 from the start of `chosen` to its two
// terminating zeros, into `buffer` in UTF-8; `offset`, in UTF-16 units, is
// moved to where the first name starts there. False when they do not fit.
bool names_in_utf8(const std::wstring& chosen, uint16_t& offset, char* buffer, size_t size) {
  size_t end = 0;
  while (end + 1 < chosen.size() && !(chosen[end] == 0 && chosen[end + 1] == 0)) ++end;
  const std::optional<std::string> names = utf8_from_wide(std::wstring_view(chosen).substr(0, end));
  const std::optional<std::string> folder =
      utf8_from_wide(std::wstring_view(chosen).substr(0, std::min<size_t>(offset, end)));
  if (!names || !folder || names->size() + 2 > size || folder->size() > 0xFFFF) return false;
  std::memset(buffer, 0, size);
  std::memcpy(buffer, names->data(), names->size());
  offset = static_cast<uint16_t>(folder->size());
  return true;
}

}  // namespace

// The wide dialogs: names come back in UTF-8, as every name of the program,
// never as code-page look-alikes of the characters they hold.
bool show_file_dialog(const FileDialogRequest& request, char* buffer, size_t buffer_size,
                      uint16_t& name_offset) {
  standard_console().flush();
  // Without the window libraries no dialog is shown, as when it fails to open.
  const DialogFunctions& call = dialog_functions();
  if (!call.complete()) return false;
  size_t filters_length = 0;
  if (request.filters != nullptr) {
    while (request.filters[filters_length] != 0 || request.filters[filters_length + 1] != 0)
      ++filters_length;
    filters_length += 2;
  }
  const std::wstring filters = wide_for_display(std::string_view(request.filters, filters_length));
  const std::wstring title = wide_for_display(request.title);
  const Message message{request.message, wide_for_display(request.message)};
  std::wstring chosen(std::min<size_t>(buffer_size, 0x7FFF), L'\0');
  OPENFILENAMEW description{};
  // The size without the fields added after Windows 2000: no places bar.
  description.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  description.lpstrFilter = request.filters != nullptr ? filters.c_str() : nullptr;
  description.lpstrFile = chosen.data();
  description.nMaxFile = static_cast<DWORD>(chosen.size());
  description.lpstrTitle = request.title != nullptr ? title.c_str() : nullptr;
  description.Flags = request.save ? kSaveFlags : kOpenFlags;
  description.lpfnHook = lay_out_dialog;
  description.lCustData = reinterpret_cast<LPARAM>(&message);
  const BOOL picked =
      request.save ? call.get_save_file_name(&description) : call.get_open_file_name(&description);
  if (!picked) return false;
  name_offset = description.nFileOffset;
  return names_in_utf8(chosen, name_offset, buffer, buffer_size);
}

}  // namespace kv
