// The script runner: runs script text in exactly the tool's environment.
//   kelvador-lua FILE [WORDS...]
//   kelvador-lua -e CODE [WORDS...]
#include <cstdio>
#include <string>
#include <vector>

#include "host/runner.h"
#include "platform/command_line.h"
#include "platform/standard_streams.h"

namespace {

int usage() {
  std::fputs("usage: kelvador-lua FILE [WORDS...]\n       kelvador-lua -e CODE [WORDS...]\n",
             stderr);
  return 2;
}

// The whole file `name` into `source`; false when it cannot be read.
bool read_script(const char* name, std::string& source) {
  std::FILE* file = kv::open_for_reading(name);
  if (file == nullptr) return false;
  char piece[4096];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) source.append(piece, got);
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  kv::open_missing_standard_streams();
  const std::vector<std::string> words = kv::command_line_words(argc, argv);
  if (words.size() < 2) return usage();
  std::vector<const char*> texts;
  for (const std::string& word : words) texts.push_back(word.c_str());
  std::string source;
  std::string chunk_name;
  size_t first_word = 1;  // the script's name becomes arg[0]
  if (words[1] == "-e") {
    if (words.size() < 3) return usage();
    source = words[2];
    chunk_name = "=(command line)";
    first_word = 2;
    texts[2] = texts[1];
  } else {
    if (!read_script(texts[1], source)) {
      std::fprintf(stderr, "kelvador-lua: cannot open %s\n", texts[1]);
      return 1;
    }
    chunk_name = std::string("@") + words[1];
  }
  const kv::Chunk chunk{source.data(), source.size(), chunk_name.c_str(), "t"};
  return kv::run_chunk(static_cast<int>(texts.size() - first_word), texts.data() + first_word,
                       chunk, kv::ErrorReport::kStandardError);
}
