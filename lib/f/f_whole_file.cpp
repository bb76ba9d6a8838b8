// f.load and f.save: a whole file read into a string or written from one.
#include <algorithm>

#include "lib/arguments.h"
#include "lib/f/f_functions.h"
#include "lib/f/file_access.h"

namespace kv {
namespace {

struct Load {
  Files* fs;
  FileHandle file;
  int64_t size;  // the size the system states; the file is read to its real end
  bool failed;
};

// Runs protected, so that a memory error while the string grows cannot
// leave the file open and locked.
int read_to_end(lua_State* L) {
  Load* load = static_cast<Load*>(lua_touserdata(L, 1));
  luaL_Buffer buffer;
  luaL_buffinitsize(L, &buffer, static_cast<size_t>(load->size));
  int64_t total = 0;
  uint32_t asked = 0;
  uint32_t got = 0;
  do {
    // Up to the stated size in pieces that fit the room made for it; past
    // it (the file grew meanwhile) in small pieces, until a read comes short.
    const int64_t stated_left = load->size - total;
    asked = static_cast<uint32_t>(stated_left > 0 ? std::min<int64_t>(stated_left, kTransferPiece)
                                                  : 4096);
    load->failed = !load->fs->read_file(load->file, luaL_prepbuffsize(&buffer, asked), asked, got);
    luaL_addsize(&buffer, got);
    total += got;
  } while (!load->failed && got == asked && total <= kLargestSmallFile);
  if (total > kLargestSmallFile) load->failed = true;
  luaL_pushresult(&buffer);
  return 1;
}

bool read_exactly(Files& fs, FileHandle file, char* bytes, int64_t size) {
  for (int64_t done = 0; done < size;) {
    const uint32_t asked = static_cast<uint32_t>(std::min<int64_t>(size - done, kTransferPiece));
    uint32_t got = 0;
    if (!fs.read_file(file, bytes + done, asked, got) || got != asked) return false;
    done += got;
  }
  return true;
}

// Writes the first `count` kept bytes back over the start and gives the file
// its old size. Only bytes that the save changed are written, so that under
// a full disk or a size limit the putting back needs no room of its own.
void put_back(Files& fs, FileHandle file, const char* bytes, int64_t count, int64_t size) {
  uint32_t written = 0;
  if (count > 0 && fs.set_file_pointer(file, 0, MoveMethod::kBegin) == 0)
    fs.write_file(file, bytes, static_cast<uint32_t>(count), written);
  if (fs.set_file_pointer(file, size, MoveMethod::kBegin) == size) fs.set_end_of_file(file);
  fs.flush_file_buffers(file);
}

}  // namespace

int f_load(lua_State* L) {
  const char* path = check_name(L, 1);
  Files& fs = files();
  int64_t size = 0;
  // A device, a pipe or a file of /proc states a size that is not its
  // content: it is refused, as the tool refuses it.
  if (path == nullptr || fs.entry_kind(path, size) != EntryKind::kFile || size > kLargestSmallFile)
    return push_nil(L);
  Load load{&fs, fs.create_file(path, FileAccess::kRead, Disposition::kOpenExisting), size, false};
  if (load.file == kInvalidHandle) return push_nil(L);
  lua_pushcfunction(L, read_to_end);
  lua_pushlightuserdata(L, &load);
  const int status = lua_pcall(L, 1, 1, 0);
  if (!fs.close_handle(load.file)) load.failed = true;
  if (status != LUA_OK) lua_error(L);
  if (load.failed) return push_nil(L);
  return 1;
}

// The file is written in place, so that it keeps its mode, its owner and its
// links (a symbolic link still leads to it, hard links still share it). Its
// old bytes are kept in memory until the new ones are on the disk: a save
// that fails puts them back, and the file is as it was.
int f_save(lua_State* L) {
  const char* path = check_name(L, 1);
  size_t length = 0;
  const char* data = check_string(L, 2, &length);
  if (path == nullptr || length > kLargestSmallFile) return push_nil(L);
  Files& fs = files();
  int64_t old_size = 0;
  const bool existed = fs.entry_kind(path, old_size) == EntryKind::kFile;
  if (!existed) old_size = 0;
  if (old_size > kLargestSmallFile) return push_nil(L);  // no copy of it could be kept
  // The room is made before the open: an allocation failure unwinds.
  char* old_bytes = static_cast<char*>(lua_newuserdatauv(L, static_cast<size_t>(old_size), 0));
  const FileHandle file = fs.create_file(path, FileAccess::kReadWrite, Disposition::kOpenAlways);
  if (file == kInvalidHandle) return push_nil(L);
  // A file that changed between the look and the open is left alone.
  if (fs.get_file_size(file) != old_size || !read_exactly(fs, file, old_bytes, old_size)) {
    fs.close_handle(file);
    return push_nil(L);
  }
  uint32_t written = 0;
  bool saved = fs.set_file_pointer(file, 0, MoveMethod::kBegin) == 0 &&
               fs.write_file(file, data, static_cast<uint32_t>(length), written) &&
               written == length;
  // A shorter text cuts the old tail: from then on all of it must go back.
  const bool cuts = saved && static_cast<int64_t>(length) < old_size;
  saved = saved && (!cuts || fs.set_end_of_file(file)) && fs.flush_file_buffers(file);
  // A failed write may have changed any byte it was given (it reports none).
  const int64_t touched = cuts ? old_size : std::min<int64_t>(static_cast<int64_t>(length), old_size);
  if (!saved) put_back(fs, file, old_bytes, touched, old_size);
  saved = fs.close_handle(file) && saved;
  if (!saved) return push_nil(L);
  push_whole(L, written);
  return 1;
}

}  // namespace kv
