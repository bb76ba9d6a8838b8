// The script runner: runs script text in exactly the tool's environment.
//   kelvador-lua FILE [WORDS...]
//   kelvador-lua -e CODE [WORDS...]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "host/runner.h"
#include "platform/standard_streams.h"

namespace {

int usage() {
  std::fputs("usage: kelvador-lua FILE [WORDS...]\n       kelvador-lua -e CODE [WORDS...]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  kv::open_missing_standard_streams();
  if (argc < 2) return usage();
  std::string source;
  std::string chunk_name;
  int first_word = 1;  // the script's name becomes arg[0]
  if (std::strcmp(argv[1], "-e") == 0) {
    if (argc < 3) return usage();
    source = argv[2];
    chunk_name = "=(command line)";
    first_word = 2;
    argv[2] = argv[1];
  } else {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "kelvador-lua: cannot open %s\n", argv[1]);
      return 1;
    }
    source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    chunk_name = std::string("@") + argv[1];
  }
  const kv::Chunk chunk{source.data(), source.size(), chunk_name.c_str(), "t"};
  return kv::run_chunk(argc - first_word, argv + first_word, chunk,
                       kv::ErrorReport::kStandardError);
}
