// The formats' table: the cheap look at a file's first bytes lets through
// every archive that some format recognises, so that a format's head and
// its bid cannot disagree (a new format that forgot its head would never
// be read from a drive), and stops what begins as none.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/archives/archive_support.h"
#include "platform/host/archives/archive.h"
#include "platform/host/archives/unpacker.h"
#include "platform/host/media/file_medium.h"

namespace disklore::archives {
namespace {

// The first 512 bytes of `m`, as a drive's walk reads them.
std::string head_of(media::Medium& m) {
  std::string head(static_cast<size_t>(std::min<uint64_t>(m.length(), 512)), '\0');
  if (!head.empty() && !m.read(0, head.data(), head.size())) return {};
  return head;
}

TEST(ArchiveFormats, EveryArchiveRecognisedBeginsAsOne) {
  int recognised = 0;
  for (const char* folder : {"archives", "unpack"}) {
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(DISKLORE_FIXTURES) + "/" + folder)) {
      const std::string name = e.path().filename().string();
      if (!e.is_regular_file() || e.path().extension() == ".list") continue;
      std::unique_ptr<media::Medium> m =
          media::open_file_medium(e.path().string(), media::Access::kRead);
      ASSERT_TRUE(m) << name;
      const std::optional<Format> format = recognise(*m, helper());
      if (!format) continue;
      ++recognised;
      const std::string head = head_of(*m);
      const bool program = head.compare(0, 2, "MZ") == 0;
      // A ZIP behind other bytes is told by its end alone.
      if (name.compare(0, 5, "junk-") == 0) {
        EXPECT_EQ(format, Format::kZip) << name;
        EXPECT_FALSE(may_be_archive(head, true)) << name;
        continue;
      }
      EXPECT_TRUE(may_be_archive(head, program)) << name;
      if (program) {
        EXPECT_FALSE(may_be_archive(head, false)) << name << ": programs not counted";
      }
    }
  }
  EXPECT_GE(recognised, 30) << "the fixtures were read";
}

TEST(ArchiveFormats, FirstBytesOfNoArchiveAreNone) {
  for (const std::string& head : {std::string("hello, world"), std::string(512, ' '),
                                  std::string("MZ") + std::string(510, '\0'),
                                  std::string("PK\x01\x02", 4) + std::string(60, '\0'),
                                  std::string("\x1A\x00", 2) + std::string(60, '\0'),
                                  std::string("\x1A\x1F", 2) + std::string(60, '\0')}) {
    EXPECT_FALSE(may_be_archive(head, false)) << head.substr(0, 8);
  }
  EXPECT_TRUE(may_be_archive(std::string("MZ") + std::string(510, '\0'), true));
}

}  // namespace
}  // namespace disklore::archives
