// An in-memory stand-in for the file interface, for what a Linux disk cannot
// show: entries with 8.3 alternate names, the exact bytes written by an
// overwrite before the removal, and failures on demand (a disk that runs out
// of space, a flush or a close that fails) with the order of the calls that
// change a file. Entries are named by full paths spelled as stored
// ("C:\Program Files\Notes.txt"); lookups ignore letter case. A file of many
// GiB is held sparsely: its size and the bytes that are not zero.
#pragma once

#include <algorithm>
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
    Entry(uint32_t attributes_in = kAttributeArchive, std::string alternate_name_in = {},
          std::string bytes_in = {})
        : attributes(attributes_in),
          alternate_name(std::move(alternate_name_in)),
          bytes(std::move(bytes_in)) {}

    uint32_t attributes;
    std::string alternate_name;
    std::string bytes;  // the contents of a file held whole
    // When not 0: the size of a file held sparsely, whose bytes are zeros
    // except those in `sparse` (`bytes` stays empty).
    uint64_t sparse_size = 0;
    std::map<uint64_t, char> sparse;
  };

  static Entry sparse_file(uint64_t size) {
    Entry entry;
    entry.sparse_size = size;
    return entry;
  }

  FakeFiles() { use_files(this); }
  ~FakeFiles() override { use_files(nullptr); }

  void add(const std::string& path, Entry entry) { entries[path] = std::move(entry); }

  FileHandle create_file(const char* path, FileAccess access, Disposition disposition) override {
    auto found = lookup(path);
    if (!found && disposition == Disposition::kOpenExisting) return kInvalidHandle;
    if (found && disposition == Disposition::kCreateNew) return kInvalidHandle;
    if (!found) found = path;
    if ((entries[*found].attributes & kAttributeDirectory) != 0) return kInvalidHandle;
    for (const auto& [handle, open] : open_)
      if (open.path == *found) return kInvalidHandle;  // exclusive use
    if (disposition == Disposition::kCreateAlways) resize(entries[*found], 0);
    open_path = *found;
    const FileHandle handle = next_handle_;
    next_handle_ += 4;
    open_[handle] = Open{*found, access != FileAccess::kRead, 0};
    return handle;
  }
  int64_t set_file_pointer(FileHandle file, int64_t distance, MoveMethod method) override {
    Open* open = find(file);
    if (open == nullptr) return kInvalidSetFilePointer;
    const int64_t base = method == MoveMethod::kBegin     ? 0
                         : method == MoveMethod::kCurrent ? static_cast<int64_t>(open->offset)
                                                          : static_cast<int64_t>(size_of(*open));
    int64_t target = 0;
    if (__builtin_add_overflow(base, distance, &target) || target < 0)
      return kInvalidSetFilePointer;
    open->offset = static_cast<uint64_t>(target);
    return target;
  }
  int64_t get_file_size(FileHandle file) override {
    const Open* open = find(file);
    if (open == nullptr) return kInvalidFileSize;
    return static_cast<int64_t>(size_of(*open));
  }
  bool read_file(FileHandle file, void* buffer, uint32_t count, uint32_t& done) override {
    done = 0;
    Open* open = find(file);
    if (open == nullptr) return false;
    const Entry& entry = entries[open->path];
    const uint64_t size = size_of(entry);
    if (open->offset < size)
      done = static_cast<uint32_t>(std::min<uint64_t>(count, size - open->offset));
    if (done > 0) copy_out(entry, open->offset, static_cast<char*>(buffer), done);
    open->offset += done;
    return true;
  }
  // Writes what the space left allows and fails at the first byte beyond it.
  bool write_file(FileHandle file, const void* bytes_in, uint32_t count, uint32_t& done) override {
    done = 0;
    Open* open = find(file);
    if (open == nullptr || !open->writable) return false;
    Entry& entry = entries[open->path];
    const uint64_t end = open->offset + count;
    const uint64_t room = size_of(entry) + space;  // the largest size the disk allows
    done = space == SIZE_MAX || end <= room ? count
           : open->offset < room            ? static_cast<uint32_t>(room - open->offset)
                                            : 0;
    if (done > 0 && open->offset + done > size_of(entry)) resize(entry, open->offset + done);
    if (done > 0) copy_in(entry, open->offset, static_cast<const char*>(bytes_in), done);
    written.append(static_cast<const char*>(bytes_in), done);
    open->offset += done;
    if (done > 0) calls.push_back("write " + std::to_string(done));
    return done == count || short_writes_succeed;
  }
  PiecesWritten write_pieces(FileHandle file, const WritePiece* pieces, size_t count,
                             int64_t size) override {
    Open* open = find(file);
    if (open == nullptr || !open->writable) return PiecesWritten::kFailed;
    if (static_cast<int64_t>(size_of(entries[open->path])) < size) return PiecesWritten::kNone;
    for (size_t i = 0; i < count; ++i) {
      Entry& entry = entries[open->path];
      if (static_cast<uint64_t>(pieces[i].offset) + pieces[i].length > size_of(entry))
        return PiecesWritten::kFailed;
      copy_in(entry, static_cast<uint64_t>(pieces[i].offset), pieces[i].bytes, pieces[i].length);
      written.append(pieces[i].bytes, pieces[i].length);
    }
    calls.push_back("write pieces " + std::to_string(count));
    return PiecesWritten::kAll;
  }
  bool set_end_of_file(FileHandle file) override {
    Open* open = find(file);
    if (open == nullptr || !open->writable) return false;
    resize(entries[open->path], open->offset);
    calls.push_back("cut " + std::to_string(open->offset));
    return true;
  }
  bool flush_file_buffers(FileHandle file) override {
    calls.push_back("flush");
    return find(file) != nullptr && !fail_flush;
  }
  bool close_handle(FileHandle file) override {
    calls.push_back("close");
    return open_.erase(file) == 1 && !fail_close;
  }
  uint32_t get_file_attributes(const char* path) override {
    return same_name_ignoring_case(path, "C:") || same_name_ignoring_case(path, "C:\\")
               ? kAttributeDirectory
               : kInvalidFileAttributes;
  }
  // As on Windows, "." and ".." are resolved in the text first: a pattern
  // that ends in ".." reports the folder that it leads to.
  bool find_first_file(const char* pattern, FindData& data) override {
    const std::string text = resolved(pattern);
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
    if (found) size = static_cast<int64_t>(size_of(entries.at(*found)));
    return found.has_value();
  }
  EntryKind entry_kind(const char* path, int64_t& size) override {
    const auto found = lookup(path);
    if (!found) return EntryKind::kNothing;
    const Entry& entry = entries.at(*found);
    if ((entry.attributes & kAttributeDirectory) != 0) return EntryKind::kFolder;
    size = static_cast<int64_t>(size_of(entry));
    return EntryKind::kFile;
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
  std::string written;  // every byte written, in order

  // Failures on demand.
  size_t space = SIZE_MAX;  // bytes the disk can still add to its files
  bool short_writes_succeed = false;  // a full disk gives a short count, not a failure
  bool fail_flush = false;
  bool fail_close = false;
  // "write N" (N > 0 bytes went out), "cut N" (the new size), "flush", "close".
  std::vector<std::string> calls;

  // The calls that changed files, in order: "write 2, flush, close".
  std::string call_list() const {
    std::string text;
    for (const std::string& call : calls) text += (text.empty() ? "" : ", ") + call;
    return text;
  }

 private:
  struct Open {
    std::string path;
    bool writable;
    uint64_t offset;
  };

  static std::string resolved(const std::string& pattern) {
    std::vector<std::string> kept;
    size_t start = 3;
    while (start <= pattern.size()) {
      const size_t end = std::min(pattern.find('\\', start), pattern.size());
      const std::string component = pattern.substr(start, end - start);
      if (component == "..") {
        if (!kept.empty()) kept.pop_back();
      } else if (component != ".") {
        kept.push_back(component);
      }
      start = end + 1;
    }
    std::string text = pattern.substr(0, 2);
    for (const std::string& component : kept) text += "\\" + component;
    return text;
  }
  std::optional<std::string> lookup(const char* path) const {
    for (const auto& [stored, entry] : entries)
      if (same_name_ignoring_case(stored, path)) return stored;
    return std::nullopt;
  }
  Open* find(FileHandle file) {
    const auto found = open_.find(file);
    return found == open_.end() ? nullptr : &found->second;
  }
  static uint64_t size_of(const Entry& entry) {
    return entry.sparse_size != 0 ? entry.sparse_size : entry.bytes.size();
  }
  uint64_t size_of(const Open& open) const { return size_of(entries.at(open.path)); }
  // Bytes inside the file.
  static void copy_out(const Entry& entry, uint64_t offset, char* out, size_t count) {
    if (entry.sparse_size == 0) {
      entry.bytes.copy(out, count, offset);
      return;
    }
    std::fill(out, out + count, '\0');
    for (auto at = entry.sparse.lower_bound(offset);
         at != entry.sparse.end() && at->first < offset + count; ++at)
      out[at->first - offset] = at->second;
  }
  static void copy_in(Entry& entry, uint64_t offset, const char* in, size_t count) {
    if (entry.sparse_size == 0) {
      entry.bytes.replace(offset, count, in, count);
      return;
    }
    for (size_t i = 0; i < count; ++i) entry.sparse[offset + i] = in[i];
  }
  // A size change, with the space it takes from the disk or gives back.
  void resize(Entry& entry, uint64_t size) {
    if (space != SIZE_MAX) space = space + size_of(entry) - size;
    if (entry.sparse_size == 0) {
      entry.bytes.resize(size);
      return;
    }
    entry.sparse.erase(entry.sparse.lower_bound(size), entry.sparse.end());
    entry.sparse_size = size;
  }

  std::map<FileHandle, Open> open_;
  FileHandle next_handle_ = 100;
};

}  // namespace kv::testing
