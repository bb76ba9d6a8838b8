// The two values of a listing's end line: the edit checksum, and a file's
// hash, which must be the value of Debian's `xxhsum -H2`.
#include <gtest/gtest.h>

#include <string>

#include "host/edit_checksum.h"
#include "host/file_hash.h"

namespace kv {
namespace {

const unsigned char* bytes_of(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

TEST(EditChecksum, WorkedExampleAndOneChangedByte) {
  // The runs of ABCDEFGHIJKLMNOP against ABxyEFGHIJKLMNOQRS.
  uint64_t sum = edit_sum_edit(kEditSumStart, 2, bytes_of("CD"), bytes_of("xy"), 2);
  EXPECT_EQ(edit_sum_edit(sum, 15, bytes_of("P"), bytes_of("Q"), 1), 0x2A9625F5AA4EEFF0u);
  EXPECT_NE(edit_sum_edit(sum, 15, bytes_of("P"), bytes_of("R"), 1), 0x2A9625F5AA4EEFF0u);
  EXPECT_NE(edit_sum_edit(sum, 14, bytes_of("P"), bytes_of("Q"), 1), 0x2A9625F5AA4EEFF0u);
  // The bytes may come in pieces: a run that spans the listing's blocks.
  EXPECT_EQ(edit_sum_bytes(edit_sum_bytes(kEditSumStart, bytes_of("ab"), 2), bytes_of("c"), 1),
            edit_sum_bytes(kEditSumStart, bytes_of("abc"), 3));
}

TEST(FileHash, IsXxhsumH2AndHolesHashAsZeros) {
  // xxhsum -H2 of the 16 bytes ABCDEFGHIJKLMNOP, and of 200000 zero bytes.
  FileHash text;
  text.add("ABCDEFGH", 8);
  text.add("IJKLMNOP", 8);
  EXPECT_EQ(text.digest(), "add4d3ce7bf0ff0c624a7c159d41e475");
  FileHash hole;
  hole.add_zeros(70000);
  hole.add_zeros(130000);
  FileHash read;
  const std::string zeros(200000, '\0');
  read.add(zeros.data(), zeros.size());
  EXPECT_EQ(hole.digest(), read.digest());
  EXPECT_EQ(read.digest(), "259dc0dfa685d5c591c9851cfe25f231");
}

}  // namespace
}  // namespace kv
