// The tool: runs the embedded script with the command line as `arg`.
#include "host/runner.h"
#include "script/embedded_script.h"

int main(int argc, char** argv) {
  const kv::Chunk script{kv::kEmbeddedScript, kv::kEmbeddedScriptSize, "=(none)", "b"};
  return kv::run_chunk(argc, argv, script, kv::ErrorReport::kSilent);
}
