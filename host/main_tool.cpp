// The tool: runs the embedded script with the command line as `arg`, and its
// native helpers as the argument of its main chunk.
#include <string>
#include <vector>

#include "host/runner.h"
#include "host/tool_primitives.h"
#include "platform/command_line.h"
#include "platform/standard_streams.h"
#include "script/embedded_script.h"

int main(int argc, char** argv) {
  kv::open_missing_standard_streams();
  const std::vector<std::string> words = kv::command_line_words(argc, argv);
  std::vector<const char*> texts;
  for (const std::string& word : words) texts.push_back(word.c_str());
  const kv::Chunk script{kv::kEmbeddedScript, kv::kEmbeddedScriptSize, "=(none)", "b",
                         kv::push_tool_primitives};
  return kv::run_chunk(static_cast<int>(texts.size()), texts.data(), script,
                       kv::ErrorReport::kSilent);
}
