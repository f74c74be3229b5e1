// ZIP archives made by zip -c, a comment on every member: each entry of the
// central directory is read past its comment, so that the next is found,
// for a ZIP holding a disk image and for an archive read as a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_fixture.h"
#include "platform/host/drives/archive_source.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/zip.h"
#include "platform/media/media_support.h"

namespace disklore {
namespace {

std::string fixture(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/mutation/" + name;
}

TEST(ZipComments, TheImageIsTheLastOfThreeCommentedMembers) {
  std::unique_ptr<media::Medium> file =
      media::open_file_medium(fixture("zip-comments.zip"), media::Access::kRead);
  ASSERT_TRUE(file);
  std::string why;
  const std::unique_ptr<media::Medium> disk = media::open_zip(std::move(file), &why);
  ASSERT_TRUE(disk) << why;
  const std::string raw = mediatest::fixture_bytes("mutation/zip-comments.img");
  ASSERT_EQ(disk->length(), raw.size()) << "the larger diskette, the third member";
  EXPECT_TRUE(mediatest::all_bytes(*disk) == raw);
}

TEST(ZipComments, EveryCommentedMemberIsAFileOfTheArchivesFolder) {
  test::ScratchFolder f;
  std::filesystem::copy_file(fixture("members-comments.zip"), f.at("notes.zip"));
  ArchiveSource s(std::make_unique<FolderSource>(f.path(), std::nullopt), false);
  std::vector<std::string> names;
  std::unique_ptr<DirSearch> search = s.list("\\NOTES.ZIP\\");
  DirEntry e;
  while (search && search->next(e)) names.push_back(e.name + ":" + std::to_string(e.size));
  EXPECT_EQ(names,
            (std::vector<std::string>{".:0", "..:0", "ONE.TXT:5", "TWO.TXT:5", "THREE.TXT:7"}));
  for (const char* name : {"ONE", "TWO", "THREE"}) {
    std::unique_ptr<Stream> in = s.open_read(std::string("\\NOTES.ZIP\\") + name + ".TXT");
    ASSERT_TRUE(in) << name;
    char b[16];
    EXPECT_EQ(std::string(b, in->read(b, sizeof b)), std::string(name) + "\r\n");
  }
}

}  // namespace
}  // namespace disklore
