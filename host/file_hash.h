// The hash of a whole file that a listing's end line gives for each file:
// XXH3 with 128 bits, the value Debian's `xxhsum -H2` prints, so that a user
// can check a file against the listing with a tool of the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

class FileHash {
 public:
  FileHash();
  ~FileHash();
  FileHash(const FileHash&) = delete;
  FileHash& operator=(const FileHash&) = delete;

  void add(const void* bytes, size_t count);
  // `count` zero bytes, as a file's hole holds them, without reading them.
  void add_zeros(int64_t count);
  // The hash as xxhsum writes it: 32 lower-case hexadecimal digits.
  std::string digest() const;

 private:
  void* state_;  // XXH3_state_t, aligned as the library wants it
};

}  // namespace kv
