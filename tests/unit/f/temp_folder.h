// A temporary folder under /tmp for the file tests, removed with everything
// in it at the end. Scripts see it as the Lua variable D, its name written as
// a Windows path ending with a backslash ("C:\tmp\kelvador-f-XXXXXX\").
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/script_runner.h"

namespace kv::testing {

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/kelvador-f-XXXXXX";
    folder_ = ::mkdtemp(name);
    windows_ = "C:" + folder_ + "\\";
    for (char& c : windows_)
      if (c == '/') c = '\\';
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The Linux path of `name` inside the folder.
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // The folder as scripts name it: "C:\tmp\kelvador-f-XXXXXX\".
  const std::string& windows() const { return windows_; }

  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const {
    struct stat info;
    return ::lstat(path(name).c_str(), &info) == 0;
  }
  void make_folder(const std::string& name) const {
    std::filesystem::create_directories(path(name));
  }
  void make_read_only(const std::string& name) const { ::chmod(path(name).c_str(), 0444); }

  // Runs `code` with the local D naming the folder.
  std::string run(const std::string& code) const {
    return run_script("local D = [[" + windows_ + "]] " + code);
  }

 private:
  std::string folder_;
  std::string windows_;
};

}  // namespace kv::testing
