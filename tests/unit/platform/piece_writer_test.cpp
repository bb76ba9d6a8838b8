// Pieces written into a real file of several mapping windows: every piece's
// bytes land at its offset and no other byte changes, on the mapping road
// (64 pieces or more) and the positioned-write road alike, wherever the
// windows' edges fall (in a gap between pieces, inside a piece, on a piece's
// first byte), for a piece longer than a window, and for windows that hold
// so few pieces that the mapping road writes them in place.
#include "platform/posix/piece_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/f/temp_folder.h"

namespace kv::posix {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

struct Layout {
  const char* name;
  int64_t file_size;
  std::vector<std::pair<int64_t, size_t>> spans;  // offset, length; in file order
};

// Random spans with random gaps, in file order, ending no later than `size`.
std::vector<std::pair<int64_t, size_t>> scattered(unsigned seed, int64_t size, size_t count,
                                                  size_t longest) {
  std::mt19937_64 random(seed);
  const int64_t stride = size / static_cast<int64_t>(count);
  std::vector<std::pair<int64_t, size_t>> spans;
  for (size_t k = 0; k < count; ++k) {
    const auto length = static_cast<size_t>(1 + random() % longest);
    const int64_t room = stride - static_cast<int64_t>(length);
    spans.emplace_back(static_cast<int64_t>(k) * stride + static_cast<int64_t>(random() % room), length);
  }
  return spans;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void expect_written(const Layout& layout, size_t take) {
  SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(take) + " pieces");
  kv::testing::TempFolder folder;
  const std::string path = folder.path("target.bin");
  std::mt19937 random(7);
  std::string before(static_cast<size_t>(layout.file_size), '\0');
  for (char& byte : before) byte = static_cast<char>(random());
  std::ofstream(path, std::ios::binary) << before;

  std::string expected = before;
  std::vector<std::string> contents;
  std::vector<WritePiece> pieces;
  contents.reserve(take);
  for (size_t k = 0; k < take && k < layout.spans.size(); ++k) {
    const auto [offset, length] = layout.spans[k];
    contents.emplace_back(length, '\0');
    for (char& byte : contents.back()) byte = static_cast<char>(random());
    expected.replace(static_cast<size_t>(offset), length, contents.back());
    pieces.push_back(WritePiece{offset, contents.back().data(), length});
  }

  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write_pieces(fd, pieces.data(), pieces.size(), layout.file_size), PiecesWritten::kAll);
  ::close(fd);
  const std::string after = file_bytes(path);
  ASSERT_EQ(after.size(), expected.size());
  size_t first_wrong = 0;
  while (first_wrong < after.size() && after[first_wrong] == expected[first_wrong]) ++first_wrong;
  EXPECT_EQ(first_wrong, after.size()) << "first wrong byte at offset " << first_wrong;
}

TEST(PieceWriter, EveryPieceAtItsOffsetAndNoOtherByteOnBothRoads) {
  auto long_piece = scattered(3, 9 * kMiB, 200, 64);
  long_piece[100] = {long_piece[100].first, static_cast<size_t>(5 * kMiB)};
  long_piece.erase(std::remove_if(long_piece.begin() + 101, long_piece.end(),
                                  [&](const auto& span) {
                                    return span.first < long_piece[100].first + 5 * kMiB;
                                  }),
                   long_piece.end());
  auto edges = scattered(5, 9 * kMiB + 100, 150, 9000);
  edges.emplace_back(9 * kMiB + 90, 10);  // the file's last bytes
  const Layout layouts[] = {
      {"short pieces, window edges in gaps", 13 * kMiB + 4321, scattered(1, 13 * kMiB, 300, 3)},
      {"pieces of up to 9000 bytes, edges inside pieces", 9 * kMiB + 100, edges},
      {"a piece longer than a window", 9 * kMiB, long_piece},
      {"a few pieces a window, positioned writes inside the mapping road", 41 * kMiB + 7,
       scattered(9, 41 * kMiB, 80, 5000)},
  };
  for (const Layout& layout : layouts) {
    expect_written(layout, layout.spans.size());  // 64 or more: the mapping road
    expect_written(layout, 20);                   // the positioned writes
  }
}

}  // namespace
}  // namespace kv::posix
