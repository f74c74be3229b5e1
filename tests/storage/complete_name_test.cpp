#include "storage/complete_name.h"

#include <gtest/gtest.h>

namespace disklore {
namespace {

TEST(CompleteName, EachMissingPartComesFromTheDefault) {
  struct Case {
    const char *typed, *fallback, *result;
  };
  const Case cases[] = {
      {"", "DISKLORE.DIR", "DISKLORE.DIR"},
      {"B:", "DISKLORE.DIR", "B:DISKLORE.DIR"},
      {"OLD", "DISKLORE.DIR", "OLD.DIR"},
      {".BAK", "DISKLORE.DIR", "DISKLORE.BAK"},
      {"B:\\CAT\\WORK.DIR", "DISKLORE.DIR", "B:\\CAT\\WORK.DIR"},
      {"\\CAT\\", "DISKLORE.DIR", "\\CAT\\DISKLORE.DIR"},
      {"CAT/SUB/", "DISKLORE.CNF", "CAT/SUB/DISKLORE.CNF"},
      {"LONGFILENAME.TEXT", "DISKLORE.DIR", "LONGFILE.TEX"},
      {"\\VERYLONGDIRNAME\\X", "DISKLORE.DIR", "\\VERYLONG\\X.DIR"},
      {".BAK", "B:\\CAT\\WORK.DIR", "B:\\CAT\\WORK.BAK"},
      {"A", "B", "A"},
      {"OLD.", "DISKLORE.DIR", "OLD."},
      {"PRN:", "DISKLORE.DIR", "PRN:.DIR"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(complete_name(c.typed, c.fallback), c.result) << '"' << c.typed << '"';
}

}  // namespace
}  // namespace disklore
