// The tool: runs the embedded script with the command line as `arg`, and its
// native helpers as the argument of its main chunk.
#include "host/runner.h"
#include "host/tool_primitives.h"
#include "platform/standard_streams.h"
#include "script/embedded_script.h"

int main(int argc, char** argv) {
  kv::open_missing_standard_streams();
  const kv::Chunk script{kv::kEmbeddedScript, kv::kEmbeddedScriptSize, "=(none)", "b",
                         kv::push_tool_primitives};
  return kv::run_chunk(argc, argv, script, kv::ErrorReport::kSilent);
}
