// An in-memory stand-in for the file interface, for what a Linux disk cannot
// show: entries with 8.3 alternate names, and the exact bytes written by an
// overwrite before the removal. Entries are named by full paths spelled as
// stored ("C:\Program Files\Notes.txt"); lookups ignore letter case.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/f/file_access.h"
#include "platform/files.h"
#include "platform/windows_names.h"

namespace kv::testing {

class FakeFiles final : public Files {
 public:
  struct Entry {
    uint32_t attributes = kAttributeArchive;
    std::string alternate_name;
    std::string bytes;
  };

  FakeFiles() { use_files(this); }
  ~FakeFiles() override { use_files(nullptr); }

  void add(const std::string& path, Entry entry) { entries[path] = std::move(entry); }

  FileHandle create_file(const char* path, FileAccess, Disposition) override {
    const auto found = lookup(path);
    if (!found) return kInvalidHandle;
    open_path = *found;
    return 100;
  }
  uint32_t set_file_pointer(FileHandle, int32_t, MoveMethod) override {
    return kInvalidSetFilePointer;
  }
  uint32_t get_file_size(FileHandle, uint32_t*) override { return kInvalidFileSize; }
  bool read_file(FileHandle, void*, uint32_t, uint32_t& done) override {
    done = 0;
    return false;
  }
  bool write_file(FileHandle file, const void* bytes, uint32_t count, uint32_t& done) override {
    if (file != 100) return false;
    written.append(static_cast<const char*>(bytes), count);
    done = count;
    return true;
  }
  bool set_end_of_file(FileHandle) override { return false; }
  bool flush_file_buffers(FileHandle file) override { return file == 100; }
  bool close_handle(FileHandle file) override { return file == 100; }
  uint32_t get_file_attributes(const char* path) override {
    return same_name_ignoring_case(path, "C:") || same_name_ignoring_case(path, "C:\\")
               ? kAttributeDirectory
               : kInvalidFileAttributes;
  }
  bool find_first_file(const char* pattern, FindData& data) override {
    const std::string text = pattern;
    const size_t cut = text.rfind('\\');
    const std::string folder = text.substr(0, cut);
    const std::string name = text.substr(cut + 1);
    const std::string* first = nullptr;
    for (const auto& [path, entry] : entries) {
      const size_t split = path.rfind('\\');
      const std::string entry_name = path.substr(split + 1);
      if (same_name_ignoring_case(path.substr(0, split), folder) &&
          wildcard_matches(name, entry_name) &&
          (first == nullptr ||
           name_comes_before(entry_name, first->substr(first->rfind('\\') + 1))))
        first = &path;
    }
    if (first == nullptr) return false;
    data = FindData{};
    const Entry& entry = entries.at(*first);
    data.attributes = entry.attributes;
    std::strcpy(data.name, first->substr(first->rfind('\\') + 1).c_str());
    std::strcpy(data.alternate_name, entry.alternate_name.c_str());
    return true;
  }
  bool stat(const char* path, int64_t& size) override {
    const auto found = lookup(path);
    if (found) size = static_cast<int64_t>(entries[*found].bytes.size());
    return found.has_value();
  }
  bool rename(const char*, const char*) override { return false; }
  bool remove(const char* path) override {
    const auto found = lookup(path);
    if (found) entries.erase(*found);
    return found.has_value();
  }
  int rand() override { return random_values.at(next_random++); }

  std::map<std::string, Entry> entries;
  std::vector<int> random_values;
  size_t next_random = 0;
  std::string open_path;
  std::string written;

 private:
  std::optional<std::string> lookup(const char* path) const {
    for (const auto& [stored, entry] : entries)
      if (same_name_ignoring_case(stored, path)) return stored;
    return std::nullopt;
  }
};

}  // namespace kv::testing
