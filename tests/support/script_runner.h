// Runs script text in the tool's environment, for table-driven tests of the
// native functions.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace kv::testing {

// Runs `code` in a fresh state and renders what it returns, comma-separated:
// nil, true, 12 (an integer), 2.0 or 2.5 (floats), "A\0B" (strings, with \0,
// \n, \t, \\, \" and \xHH for other bytes outside printable ASCII), table,
// function. A raised error renders as "error: <message>".
std::string run_script(const std::string& code, const std::vector<std::string>& words = {"test"});

// A script and the rendering of what it returns.
struct ScriptCase {
  const char* code;
  const char* expected;
};

// Runs `prefix` followed by each case's code and expects its rendered results.
void expect_script_results(std::initializer_list<ScriptCase> cases, const char* prefix = "");

// A console and a keyboard for the `c` and `a` functions of the scripts that
// run_script runs while it lives.
class ScriptDevices {
 public:
  ScriptDevices(Console& console, Keyboard& keyboard);
  ~ScriptDevices();
};

}  // namespace kv::testing
