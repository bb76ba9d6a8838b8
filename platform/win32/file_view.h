// Bytes stored through a view of a file mapping. A mapping made with size 0
// has the file's size at that moment and a store through its view can never
// make the file longer, where a WriteFile that reaches past the end of a
// file another program cut meanwhile grows it back unseen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kv {

class FileView {
 public:
  // A view of [offset, offset + length) of the file as large as it is now;
  // none when the file is shorter than that, or when the system gives no
  // mapping (a handle without read and write access).
  FileView(HANDLE file, int64_t offset, size_t length);
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView();

  bool mapped() const { return bytes_ != nullptr; }
  // Stores the bytes at the view's start; false when a store faulted (the
  // file was cut under the view),
  // and the stores after it are not made. The stored pages are handed on
  // to be written, for a flush of the file to cover them.
  bool store(const char* bytes, size_t length);

 private:
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
  char* bytes_ = nullptr;  // the view's byte at `offset`
  size_t length_ = 0;
};

}  // namespace kv
