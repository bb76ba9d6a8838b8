#include <windows.h>

#include "platform/command_line.h"
#include "platform/win32/wide_text.h"

// The C runtime's split of the wide command line (msvcrt exports it beside
// the narrow one that main receives); 0 asks for no wildcard expansion.
extern "C" int __wgetmainargs(int* count, wchar_t*** words, wchar_t*** environment,
                              int expand_wildcards, int* start_up_info);

namespace kv {

// The C runtime's argv holds the words in the ANSI code page, where Windows
// has already put a look-alike for every character the page lacks (Ω as O,
// a fullwidth dot as a dot, a division slash as a slash) or a question
// mark: the wide command line is the one the user typed, split by the same
// rules.
std::vector<std::string> command_line_words(int, char**) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  int start_up_info = 0;
  std::vector<std::string> words;
  if (__wgetmainargs(&count, &wide, &environment, 0, &start_up_info) < 0 || wide == nullptr)
    return words;
  for (int i = 0; i < count; ++i) words.push_back(utf8_from_wide(wide[i]).value_or(std::string()));
  return words;
}

std::FILE* open_for_reading(const char* name) {
  const std::optional<std::wstring> wide = wide_from_utf8(name);
  return wide ? _wfopen(wide->c_str(), L"rb") : nullptr;
}

}  // namespace kv
