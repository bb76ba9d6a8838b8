// Standard output that is a file, a pipe or a device: no console. Every
// console-only call fails; the byte writes are kept and passed on in blocks,
// or, on a terminal that cannot be drawn on, whenever a function returns.
#pragma once

#include <functional>
#include <string>

#include "platform/console.h"

namespace kv {

class RedirectedOutput final : public Console {
 public:
  using Sink = std::function<void(const char* bytes, size_t length)>;

  RedirectedOutput(bool disk_file, Sink sink, bool seen_at_once = false)
      : disk_file_(disk_file), seen_at_once_(seen_at_once), sink_(std::move(sink)) {}

  bool is_disk_file() override { return disk_file_; }
  bool read_screen_buffer_info(ScreenBufferInfo&) override { return false; }
  bool set_text_attribute(Attribute) override { return false; }
  bool paint_cell(Attribute, int, int) override { return false; }
  bool write_console(const char*, size_t) override { return false; }
  bool write_file(const char* bytes, size_t length) override;
  bool set_cursor_position(int, int) override { return false; }
  bool scroll_up(int, int, Attribute) override { return false; }
  bool read_character(int, int, char&) override { return false; }
  bool set_cursor_info(int, bool) override { return false; }
  bool set_title(const char*) override { return false; }
  void flush() override;
  void show() override {
    if (seen_at_once_) flush();
  }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  bool disk_file_;
  bool seen_at_once_;
  Sink sink_;
  std::string pending_;
};

}  // namespace kv
