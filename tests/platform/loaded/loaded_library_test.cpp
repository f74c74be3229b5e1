// Libraries opened when first needed: found by the soname the build read
// from the library itself, and a missing one or a missing function told
// apart from a found one.
#include "platform/host/loaded/loaded_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace disklore {
namespace {

TEST(LoadedLibrary, BindsTheFunctionsOfAFoundLibrary) {
  LoadedLibrary lib = LoadedLibrary::open(DISKLORE_SONAME_Z);
  ASSERT_TRUE(lib.loaded()) << lib.error();
  decltype(&zlibVersion) version = nullptr;
  ASSERT_TRUE(lib.bind(version, "zlibVersion"));
  EXPECT_STREQ(version(), ZLIB_VERSION);
  decltype(&zlibVersion) none = version;
  EXPECT_FALSE(lib.bind(none, "disklore_no_such_function"));
  EXPECT_EQ(none, nullptr);
}

TEST(LoadedLibrary, AMissingLibraryBindsNothingAndSaysWhy) {
  LoadedLibrary lib = LoadedLibrary::open("libdisklore-no-such-library.so.0");
  EXPECT_FALSE(lib.loaded());
  EXPECT_NE(lib.error().find("libdisklore-no-such-library"), std::string::npos) << lib.error();
  decltype(&zlibVersion) version = nullptr;
  EXPECT_FALSE(lib.bind(version, "zlibVersion"));
}

}  // namespace
}  // namespace disklore
