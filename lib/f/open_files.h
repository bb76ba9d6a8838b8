// What `f.acc` remembers of each handle it opened, so that its close can
// leave a file exactly as it was when nothing changed it, and can flush what
// was written before it says the file is closed.
#pragma once

#include <map>

#include "platform/files.h"

namespace kv {

struct OpenFile {
  bool writable = false;
  bool wrote = false;   // some bytes went to the file through this handle
  bool at_end = false;  // the last move was `f.pos(h, -1)` and nothing moved it since
};

class OpenFiles {
 public:
  void opened(FileHandle file, bool writable) { files_[file] = OpenFile{writable, false, false}; }

  // The record of an open handle, or nullptr for a number `f.acc` did not give.
  OpenFile* find(FileHandle file) {
    const auto found = files_.find(file);
    return found == files_.end() ? nullptr : &found->second;
  }

  // Notes that the position of an open handle moved: to the end by
  // `f.pos(h, -1)`, or elsewhere.
  void moved(FileHandle file, bool to_end) {
    if (OpenFile* record = find(file)) record->at_end = to_end;
  }

  // Forgets a handle that is being closed; a number never opened reads as a
  // handle without write access.
  OpenFile closing(FileHandle file) {
    const auto found = files_.find(file);
    if (found == files_.end()) return OpenFile{};
    const OpenFile record = found->second;
    files_.erase(found);
    return record;
  }

 private:
  std::map<FileHandle, OpenFile> files_;
};

// The records of the handles that `f.acc` opened in this process.
OpenFiles& handle_records();

}  // namespace kv
