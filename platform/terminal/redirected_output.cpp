/*
 * Gathers byte writes in pending_ and passes them to the sink once 64 KiB have built up or flush
 * is called.
 */
#include "platform/terminal/redirected_output.h"

namespace kv {

bool RedirectedOutput::write_file(const char* bytes, size_t length) {
  pending_.append(bytes, length);
  if (pending_.size() >= kBlockSize) flush();
  return true;
}

void RedirectedOutput::flush() {
  if (pending_.empty()) return;
  sink_(pending_.data(), pending_.size());
  pending_.clear();
}

}  // namespace kv
