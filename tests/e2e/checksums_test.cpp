// The drive map's "checksums" end to end: A of a diskette made by mtools,
// W, then disklore-export of the saved catalogue gives each file the
// checksums that rhash gives its bytes, and the image its own; G loads
// them back and a second W keeps them.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

std::string run(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  char buf[512];
  while (pipe && std::fgets(buf, sizeof buf, pipe.get())) out += buf;
  return out;
}

TEST(Checksums, AddSaveExportLoad) {
  Folder f;
  ASSERT_TRUE(make_cat(f));
  f.write("DISKLORE.DRV", "A: cat.img checksums\n");
  Session s({.env = {{"TZ", "UTC"}}, .dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "CAT");
  save(s);
  ASSERT_TRUE(s.expect("Written to disk")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  ASSERT_TRUE(f.exists("DISKLORE.DIR.SUM"));

  // The files' bytes as mcopy gives them back, through rhash.
  const std::string cd = "cd '" + f.dir + "' && ";
  const std::string want_readme =
      run(cd + "MTOOLS_SKIP_CHECK=1 mtype -i cat.img ::README.TXT | rhash --printf='%c,%m,%h' -");
  const std::string want_letter = run(
      cd + "MTOOLS_SKIP_CHECK=1 mtype -i cat.img ::DOCS/LETTER.DOC | rhash --printf='%c,%m,%h' -");
  const std::string want_image = run(cd + "rhash --printf='%c,%m,%h' cat.img");
  for (const std::string* w : {&want_readme, &want_letter, &want_image}) ASSERT_EQ(w->size(), 82u);
  const std::string files =
      run(cd + "'" + DISKLORE_EXPORT_BINARY + "' DISKLORE.DIR | cut -d, -f3,10-12");
  EXPECT_EQ(files,
            "name,crc32,md5,sha1\r\nREADME," + want_readme + "\r\nLETTER," + want_letter + "\r\n");
  const std::string disks =
      run(cd + "'" + DISKLORE_EXPORT_BINARY + "' --disks DISKLORE.DIR | cut -d, -f8-12");
  EXPECT_EQ(disks, "image,image_size,image_crc32,image_md5,image_sha1\r\ncat.img,368640," +
                       want_image + "\r\n");

  // G of what W wrote, then W again: the checksums come back whole.
  const std::string sums = f.read("DISKLORE.DIR.SUM");
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("\r");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(s.before().find("dropped"), std::string::npos) << s.before();
  save(s);
  ASSERT_TRUE(s.expect("Written to disk")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(f.read("DISKLORE.DIR.SUM"), sums);
  EXPECT_EQ(f.read("DISKLORE.BAK.SUM"), sums);
  quit(s);
}

}  // namespace
}  // namespace disklore::e2e
