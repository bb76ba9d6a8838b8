#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.h"

namespace kv {
namespace {

bool input_missing = false;

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void open_missing_standard_streams() {
  // In order: open gives the lowest free number, which is the first closed one.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!is_closed(fd)) continue;
    if (fd == STDIN_FILENO) input_missing = true;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      // Not the lowest free number after all: moved to where it belongs.
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool standard_input_was_missing() { return input_missing; }

}  // namespace kv
