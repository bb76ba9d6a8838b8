// A file's byte stored through a view after a Linux process cut the file
// under it: the store must fault and be caught, never grow the file or end
// the program. The steps wait on standard input, so that the test cuts the
// file between the mapping and the store.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/file_view.h"
#include "platform/win32/wide_text.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::optional<std::wstring> name = kv::wide_from_utf8(argv[1]);
  const HANDLE file = CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  {
    kv::FileView view(file, std::strtoll(argv[2], nullptr, 10), 1);
    std::printf("%s\n", view.mapped() ? "mapped" : "no view");
    std::fflush(stdout);
    if (!view.mapped()) return 0;
    char go[8];
    if (std::fgets(go, sizeof go, stdin) == nullptr) return 2;
    std::printf("%s\n", view.store("Z", 1) ? "stored" : "faulted");
  }
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  std::printf("%lld\n", static_cast<long long>(size.QuadPart));
  CloseHandle(file);
  return 0;
}
