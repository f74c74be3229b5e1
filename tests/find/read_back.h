#pragma once
// The records of a companion's CSV or JSON output as Python's own readers
// read them back (tests/find/read_back.py), for the tests of disklore-find
// and disklore-diff.

#include <gtest/gtest.h>

#include <string>

#include "export/run_tool.h"

namespace disklore::test {

// The records of `text`, an output of the form `kind` ("csv" or "json"),
// written to out.KIND in `dir` and read back; Python's complaints fail the
// test.
inline std::string read_back(const Scratch& dir, const std::string& kind, const std::string& text) {
  dir.put("out." + kind, text);
  Ran r = dir.run({"python3", std::string(DISKLORE_SOURCE_DIR) + "/tests/find/read_back.py", kind,
                   dir.path("out." + kind)});
  EXPECT_EQ(r.err, "");
  return r.out;
}

}  // namespace disklore::test
