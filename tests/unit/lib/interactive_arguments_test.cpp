// a.dly, a.msg and f.dlg check their arguments, in their order, before
// anything is shown.
#include <gtest/gtest.h>

#include "support/script_runner.h"

namespace kv {
namespace {

// Each call reports only the first argument that fails, in the function's own checking order:
// f.dlg checks arguments 1, 3 and 4 as strings before 2 as a number, so the table in slot 2 is
// named only once the others pass. Four a.dly calls print three nils because each non-final call
// is cut to one value and the last, returning nothing, adds none.
TEST(InteractiveArguments, AreCheckedInOrder) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"return a.dly()", "error: bad argument #1 to `dly' (number expected, got no value)"},
      {"return a.dly('x')", "error: bad argument #1 to `dly' (number expected, got string)"},
      {"return a.dly(0), a.dly(-5), a.dly(2.9), a.dly('1')", "nil, nil, nil"},
      {"return a.msg()", "error: bad argument #1 to `msg' (string expected, got no value)"},
      {"return a.msg({})", "error: bad argument #1 to `msg' (string expected, got table)"},
      {"return a.msg('x', {})", "error: bad argument #2 to `msg' (string expected, got table)"},
      {"return a.msg('x', 'y', {})", "error: bad argument #3 to `msg' (number expected, got table)"},
      {"return f.dlg()", "error: bad argument #1 to `dlg' (string expected, got no value)"},
      {"return f.dlg('t', {}, nil)", "error: bad argument #3 to `dlg' (string expected, got nil)"},
      {"return f.dlg('t', {}, 'f', nil)",
       "error: bad argument #4 to `dlg' (string expected, got nil)"},
      {"return f.dlg('t', {}, 'f', 'm')",
       "error: bad argument #2 to `dlg' (number expected, got table)"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::run_script(c.code), c.result) << c.code;
}

}  // namespace
}  // namespace kv
