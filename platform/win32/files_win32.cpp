// Files on Windows: the system's own calls, with share mode 0 for exclusive
// use. Handles given to scripts are numbers of a table of our own, not the
// system's handle values: a number a script makes up could otherwise name the
// console, the process itself or a file opened later in place of a closed one.
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/files.h"
#include "platform/handle_table.h"
#include "platform/standard_streams.h"
#include "platform/win32/file_view.h"
#include "platform/win32/system_names.h"
#include "platform/win32/wide_text.h"

namespace kv {
namespace {

DWORD desired_access(FileAccess access) {
  switch (access) {
    case FileAccess::kRead:
      return GENERIC_READ;
    case FileAccess::kWrite:
      return GENERIC_WRITE;
    case FileAccess::kReadWrite:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

DWORD creation_disposition(Disposition disposition) {
  switch (disposition) {
    case Disposition::kOpenExisting:
      return OPEN_EXISTING;
    case Disposition::kCreateAlways:
      return CREATE_ALWAYS;
    case Disposition::kCreateNew:
      return CREATE_NEW;
    case Disposition::kOpenAlways:
      break;
  }
  return OPEN_ALWAYS;
}

DWORD move_method(MoveMethod method) {
  switch (method) {
    case MoveMethod::kBegin:
      return FILE_BEGIN;
    case MoveMethod::kCurrent:
      return FILE_CURRENT;
    case MoveMethod::kEnd:
      break;
  }
  return FILE_END;
}

bool is_dot_entry(const wchar_t* name) {
  return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// A name of a search's entry in UTF-8 into `into` (of `room` bytes); false
// when it cannot be named so (half of a surrogate pair) or does not fit.
bool copy_name(const wchar_t* name, char* into, size_t room) {
  const std::optional<std::string> text = utf8_from_wide(name);
  if (!text || text->size() >= room) return false;
  text->copy(into, text->size());
  into[text->size()] = 0;
  return true;
}

class Win32Files final : public Files {
 public:
  FileHandle create_file(const char* path, FileAccess access, Disposition disposition) override {
    const std::optional<std::wstring> name = system_name(path);
    if (!name) return kInvalidHandle;
    HANDLE file = CreateFileW(name->c_str(), desired_access(access), 0, nullptr,
                              creation_disposition(disposition), 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kInvalidHandle;
    // Device names (CON, NUL, COM1, \\.\pipe\...) open too: only files on a
    // disk are files here.
    if (GetFileType(file) != FILE_TYPE_DISK) {
      CloseHandle(file);
      return kInvalidHandle;
    }
    return handles_.add(file);
  }

  FileHandle open_shared(const char* path) override {
    const std::optional<std::wstring> name = system_name(path);
    if (!name) return kInvalidHandle;
    HANDLE file = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kInvalidHandle;
    if (GetFileType(file) != FILE_TYPE_DISK) {
      CloseHandle(file);
      return kInvalidHandle;
    }
    return handles_.add(file);
  }

  // ReadFile on the handle is binary: no text mode of the C runtime stands
  // between it and the bytes. A duplicate, so that closing it leaves the
  // process its standard input.
  FileHandle open_standard_input(bool& terminal) override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    terminal =
        input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
    if (terminal || input == nullptr || input == INVALID_HANDLE_VALUE ||
        standard_input_was_missing())
      return kInvalidHandle;
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
      return kInvalidHandle;
    return handles_.add(copy);
  }

  int64_t set_file_pointer(FileHandle file, int64_t distance, MoveMethod method) override {
    const HANDLE handle = system_handle(file);
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER moved;
    if (handle == INVALID_HANDLE_VALUE ||
        !SetFilePointerEx(handle, move, &moved, move_method(method)))
      return kInvalidSetFilePointer;
    return moved.QuadPart;
  }

  int64_t get_file_size(FileHandle file) override {
    const HANDLE handle = system_handle(file);
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) return kInvalidFileSize;
    return size.QuadPart;
  }

  // A pipe gives what its writer has written so far, and its end is a
  // failure with ERROR_BROKEN_PIPE: reads go on until `count` bytes or the
  // end, so that fewer bytes mean the end as for a file on a disk.
  bool read_file(FileHandle file, void* buffer, uint32_t count, uint32_t& done) override {
    done = 0;
    const HANDLE handle = system_handle(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    char* bytes = static_cast<char*>(buffer);
    do {
      DWORD read = 0;
      if (!ReadFile(handle, bytes + done, count - done, &read, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE;
      if (read == 0) break;
      done += read;
    } while (done < count);
    return true;
  }

  // A write that moves fewer bytes than asked goes on with the rest, so that
  // a disk that runs out of space on the way reports the failure rather
  // than a short count (Wine, for one, gives a short count first).
  bool write_file(FileHandle file, const void* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    const HANDLE handle = system_handle(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const char* data = static_cast<const char*>(bytes);
    do {
      DWORD written = 0;
      if (!WriteFile(handle, data + done, count - done, &written, nullptr)) return false;
      if (written == 0 && count > 0) return false;
      done += written;
    } while (done < count);
    return true;
  }

  // The exclusive open keeps other Windows programs from cutting the file
  // meanwhile, but not every program on every system (under Wine a Linux
  // process can): the size is checked before and after each write, and each
  // piece is written at its 64-bit offset (Offset and OffsetHigh). A write
  // past the end of a file that was cut between the check and the write grows
  // it again: what that write added is cut off, down to the write's own
  // offset and no further, and the writes stop. The file's last byte is
  // stored through a view of a mapping instead, which cannot grow the file:
  // a write there would give a cut file back its old size, and the check
  // after it could not tell.
  PiecesWritten write_pieces(FileHandle file, const WritePiece* pieces, size_t count,
                             int64_t size) override {
    const HANDLE handle = system_handle(file);
    if (handle == INVALID_HANDLE_VALUE) return PiecesWritten::kFailed;
    if (current_size(handle) < size) return PiecesWritten::kNone;
    // A synchronous handle writes at each piece's offset, and its pointer
    // follows the writes: it is put back once, after the last.
    LARGE_INTEGER none;
    none.QuadPart = 0;
    LARGE_INTEGER saved;
    if (!SetFilePointerEx(handle, none, &saved, FILE_CURRENT)) return PiecesWritten::kFailed;
    PiecesWritten result = PiecesWritten::kAll;
    bool wrote = false;
    for (size_t i = 0; result == PiecesWritten::kAll && i < count; ++i) {
      const WritePiece& piece = pieces[i];
      const bool reaches_end = piece.offset + static_cast<int64_t>(piece.length) == size;
      const size_t direct = reaches_end ? piece.length - 1 : piece.length;
      result = write_at(handle, piece.offset, piece.bytes, direct, size, wrote);
      if (result == PiecesWritten::kAll && reaches_end)
        result = store_last_byte(handle, size, piece.bytes[direct], wrote);
    }
    SetFilePointerEx(handle, saved, nullptr, FILE_BEGIN);
    return result;
  }

  bool set_end_of_file(FileHandle file) override {
    const HANDLE handle = system_handle(file);
    return handle != INVALID_HANDLE_VALUE && SetEndOfFile(handle) != 0;
  }

  bool flush_file_buffers(FileHandle file) override {
    const HANDLE handle = system_handle(file);
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
  }

  bool close_handle(FileHandle file) override {
    const std::optional<HANDLE> handle = handles_.remove(file);
    return handle && CloseHandle(*handle) != 0;
  }

  uint32_t get_file_attributes(const char* path) override {
    const std::optional<std::wstring> name = system_name(path);
    return name ? GetFileAttributesW(name->c_str()) : kInvalidFileAttributes;
  }

  // A wildcard also matches the "." and ".." entries of a folder, which name
  // the folder itself and its parent, never an entry in it: they are passed
  // over, and so is an entry whose name UTF-8 cannot carry, which no name of
  // ours could reach again.
  bool find_first_file(const char* pattern, FindData& entry) override {
    const std::optional<std::wstring> name = system_name(pattern, NameUse::kSearch);
    if (!name) return false;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(name->c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool matched = true;
    for (; matched; matched = FindNextFileW(search, &found) != 0) {
      if (is_dot_entry(found.cFileName)) continue;
      entry = FindData{};
      if (copy_name(found.cFileName, entry.name, sizeof entry.name) &&
          copy_name(found.cAlternateFileName, entry.alternate_name, sizeof entry.alternate_name))
        break;
    }
    FindClose(search);
    if (!matched) return false;
    entry.attributes = found.dwFileAttributes;
    return true;
  }

  // The size as _stat gives it, 64 bits wide, so that a file of 2 GiB or
  // more shows its true size rather than failing or wrapping: from the
  // entry's attributes, which the literal name reaches; a device through the
  // C runtime's own _stat.
  bool stat(const char* path, int64_t& size) override {
    const std::optional<std::wstring> name = system_name(path);
    if (!name) return false;
    if (names_device(*name)) {
      struct _stati64 status;
      if (_wstati64(name->c_str(), &status) != 0) return false;
      size = (status.st_mode & _S_IFDIR) != 0 ? 0 : status.st_size;
      return true;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name->c_str(), GetFileExInfoStandard, &data)) return false;
    size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? 0
               : static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    return true;
  }

  EntryKind entry_kind(const char* path, int64_t& size) override {
    if (names_network_share(path)) return EntryKind::kNetwork;
    const std::optional<std::wstring> name = system_name(path);
    if (!name) return EntryKind::kNothing;
    if (names_device(*name)) return EntryKind::kOther;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(name->c_str(), GetFileExInfoStandard, &data)) {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
      size = (int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
      return EntryKind::kFile;
    }
    // No file or folder; what a system serves beside them (Wine shows a Unix
    // pipe or device this way) opens without access to its data, which
    // neither reads nor disturbs it, and tells its type.
    const HANDLE entry =
        CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return EntryKind::kNothing;
    const DWORD type = GetFileType(entry);
    CloseHandle(entry);
    return type == FILE_TYPE_DISK ? EntryKind::kNothing : EntryKind::kOther;
  }

  // Two separators and then neither "?" nor "." (the literal and the
  // device forms): a server and its share.
  static bool names_network_share(const char* path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    return separator(path[0]) && separator(path[1]) && path[2] != '\0' && path[2] != '?' &&
           path[2] != '.' && !separator(path[2]);
  }

  // As the C runtime's rename: never over an existing entry.
  bool rename(const char* from, const char* to) override {
    const std::optional<std::wstring> source = system_name(from);
    const std::optional<std::wstring> target = system_name(to);
    return source && target && MoveFileW(source->c_str(), target->c_str()) != 0;
  }

  // As the C runtime's remove: files only, never a folder.
  bool remove(const char* path) override {
    const std::optional<std::wstring> name = system_name(path);
    return name && DeleteFileW(name->c_str()) != 0;
  }

  // A \\?\X:\ name, followed literally as Windows follows it: each component
  // looked up as it is written, inside the entry found before it, and
  // reported as stored. A component that is empty, "." or "..", or holds a
  // wildcard, names nothing here; so does a component the system matched by
  // anything but its name or its short name (a trailing dot or space it
  // dropped).
  bool find_native(const char* path, NativeEntry& entry) override {
    const std::string_view text(path);
    if (text.substr(0, 4) != "\\\\?\\") return false;
    const std::string_view rest = text.substr(4);
    if (!is_drive_name(rest) || rest.size() < 3 || rest[2] != '\\') return false;
    std::string folder{static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))), ':',
                       '\\'};
    std::string name;
    std::optional<std::wstring> wide = wide_from_utf8("\\\\?\\" + folder);
    if (!wide) return false;
    uint32_t attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    for (size_t start = 3; start < rest.size();) {
      size_t end = rest.find('\\', start);
      if (end == std::string_view::npos) end = rest.size();
      const std::string_view component = rest.substr(start, end - start);
      start = end + 1;
      if (component.empty() || component == "." || component == ".." || has_wildcard(component) ||
          (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
      if (!name.empty()) folder.append(name).push_back('\\');
      wide = wide_from_utf8("\\\\?\\" + folder + std::string(component));
      WIN32_FIND_DATAW found;
      const HANDLE search = wide ? FindFirstFileW(wide->c_str(), &found) : INVALID_HANDLE_VALUE;
      if (search == INVALID_HANDLE_VALUE) return false;
      FindClose(search);
      const std::optional<std::string> stored = utf8_from_wide(found.cFileName);
      const std::optional<std::string> alternate = utf8_from_wide(found.cAlternateFileName);
      if (!stored || !alternate ||
          !(same_name_ignoring_case(component, *stored) ||
            same_name_ignoring_case(component, *alternate)))
        return false;
      name = *stored;
      attributes = found.dwFileAttributes;
    }
    entry.folder = folder;
    entry.name = name;
    entry.attributes = attributes;
    entry.separator = '\\';
    return true;
  }

  int rand() override { return std::rand(); }

 private:
  static int64_t current_size(HANDLE handle) {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle, &size) ? size.QuadPart : -1;
  }

  // WriteFile of `length` bytes at `offset`, the size checked after each part.
  static PiecesWritten write_at(HANDLE handle, int64_t offset, const char* bytes, size_t length,
                                int64_t size, bool& wrote) {
    size_t done = 0;
    while (done < length) {
      const uint64_t at = static_cast<uint64_t>(offset) + done;
      OVERLAPPED place{};
      place.Offset = static_cast<DWORD>(at);
      place.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD part = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
      DWORD written = 0;
      const bool ok = WriteFile(handle, bytes + done, part, &written, &place) != 0;
      if (written > 0) wrote = true;
      const int64_t now = current_size(handle);
      if (now < size) {
        if (written > 0 && now == static_cast<int64_t>(at + written)) cut_at(handle, at);
        return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
      }
      if (!ok || written == 0) return PiecesWritten::kFailed;
      done += written;
    }
    return PiecesWritten::kAll;
  }

  // The file's last byte through a view of a mapping of the file as large as
  // it is: a file cut before the mapping gives no view, one cut under it a
  // fault, and either is a failed write that leaves the other program's size.
  static PiecesWritten store_last_byte(HANDLE handle, int64_t size, char byte, bool& wrote) {
    if (current_size(handle) < size) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
    FileView view(handle, size - 1, 1);
    if (!view.mapped()) {
      if (current_size(handle) < size) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
      // No mapping for this handle: a positioned write, checked after.
      return write_at(handle, size - 1, &byte, 1, size, wrote);
    }
    wrote = true;
    if (!view.store(&byte, 1)) return PiecesWritten::kFailed;
    return current_size(handle) < size ? PiecesWritten::kFailed : PiecesWritten::kAll;
  }

  // Makes `at` the end of the file, the pointer left where the caller put it back.
  static void cut_at(HANDLE handle, uint64_t at) {
    LARGE_INTEGER place;
    place.QuadPart = static_cast<LONGLONG>(at);
    if (SetFilePointerEx(handle, place, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
  }

  HANDLE system_handle(FileHandle file) const { return handles_.find(file, INVALID_HANDLE_VALUE); }

  HandleTable<HANDLE> handles_;
};

}  // namespace

Files& standard_files() {
  static Win32Files files;
  return files;
}

}  // namespace kv
