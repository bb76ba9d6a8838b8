// The numbers scripts hold for open files, mapped to the system's own handles.
//
// Numbers start at 4 and step by 4; one is not given out again after its close
// (until the count wraps), so a number kept by mistake after its close cannot
// reach a file opened later. A number that was never given out finds nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/files.h"

namespace kv {

template <typename SystemHandle>
class HandleTable {
 public:
  FileHandle add(SystemHandle handle) {
    while (handles_.count(next_) != 0 || next_ <= 0) next_ = following(next_);
    const FileHandle number = next_;
    handles_[number] = handle;
    next_ = following(number);
    return number;
  }

  // The system handle behind a number, or `missing`.
  SystemHandle find(FileHandle number, SystemHandle missing) const {
    const auto found = handles_.find(number);
    return found == handles_.end() ? missing : found->second;
  }

  // Forgets a number and gives back its system handle, for closing.
  std::optional<SystemHandle> remove(FileHandle number) {
    const auto found = handles_.find(number);
    if (found == handles_.end()) return std::nullopt;
    const SystemHandle handle = found->second;
    handles_.erase(found);
    return handle;
  }

 private:
  static FileHandle following(FileHandle number) {
    return (number <= 0 || number > INT32_MAX - 4) ? 4 : number + 4;
  }

  std::map<FileHandle, SystemHandle> handles_;
  FileHandle next_ = 4;
};

}  // namespace kv
