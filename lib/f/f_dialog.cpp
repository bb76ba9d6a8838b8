// f.dlg: the Open and Save As dialogs.
#include <cstring>

#include "lib/arguments.h"
#include "lib/f/f_functions.h"
#include "platform/file_dialog.h"

namespace kv {
namespace {

constexpr size_t kLongestText = 1024;
constexpr size_t kNameBufferSize = 32768;

// The dialog reads these while it runs; they are rebuilt at every call. The
// filter list is the script's whole text, in engine memory: a pattern cut at
// a fixed length would hide the files it names.
char message_text[kLongestText + 1];
char name_buffer[kNameBufferSize];

// The filter text with every bar turned into a NUL, and two NULs after it,
// into `list` of length + 2 bytes.
void build_filter_list(char* list, const char* filter, size_t length) {
  for (size_t i = 0; i < length; ++i) list[i] = filter[i] == '|' ? '\0' : filter[i];
  list[length] = '\0';
  list[length + 1] = '\0';
}

// Index 0: the folder with a closing backslash; then each name.
int push_choice(lua_State* L, uint16_t name_offset) {
  lua_newtable(L);
  size_t folder_length = name_offset;
  // For several files the folder is followed by a NUL, for one by the
  // backslash before the name; either way that place becomes a backslash,
  // unless the folder (a drive's root) ends with one already.
  if (folder_length >= 2 && name_buffer[folder_length - 2] == '\\') --folder_length;
  char folder[kNameBufferSize];
  std::memcpy(folder, name_buffer, folder_length);
  if (folder_length > 0) folder[folder_length - 1] = '\\';
  lua_pushlstring(L, folder, folder_length);
  lua_rawseti(L, -2, 0);
  int count = 0;
  for (size_t at = name_offset; at < kNameBufferSize && name_buffer[at] != '\0';) {
    const size_t length = strnlen(name_buffer + at, kNameBufferSize - at);
    lua_pushlstring(L, name_buffer + at, length);
    lua_rawseti(L, -2, ++count);
    at += length + 1;
  }
  return count;
}

}  // namespace

int f_dlg(lua_State* L) {
  const char* title = check_string(L, 1);
  size_t filter_length = 0;
  const char* filter = check_string(L, 3, &filter_length);
  size_t message_length = 0;
  const char* message = check_string(L, 4, &message_length);
  const bool save = lua_isnoneornil(L, 2) ? false : check_int32(L, 2) != 0;

  char* filter_list = static_cast<char*>(lua_newuserdatauv(L, filter_length + 2, 0));
  build_filter_list(filter_list, filter, filter_length);
  std::memset(message_text, 0, sizeof message_text);
  std::memcpy(message_text, message, message_length < kLongestText ? message_length : kLongestText);
  std::memset(name_buffer, 0, sizeof name_buffer);

  uint16_t name_offset = 0;
  const FileDialogRequest request{title, save, filter_list, message_text};
  if (!show_file_dialog(request, name_buffer, sizeof name_buffer, name_offset)) {
    push_whole(L, 0);
    return 1;
  }
  const int count = push_choice(L, name_offset);
  const char* variable = check_string(L, 5);  // only a confirmed choice looks at it
  lua_pushvalue(L, -1);
  lua_setglobal(L, variable);
  lua_pop(L, 1);
  push_whole(L, count);
  return 1;
}

}  // namespace kv
