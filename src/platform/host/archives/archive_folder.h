#pragma once
// An archive as a tree of folders of DOS directory entries: its members
// as files with their uncompressed sizes and their own dates and times,
// the folders of their paths as directories (with the archive's date and
// time when the archive has no entry of its own for one), each long name
// given its 8.3 name by the folder drives' rule (short_names.h), the
// member's own name kept as the entry's long name when it differs.
//
// A member that is itself an archive (its data one that member_bytes
// gives; at most kMostNestedBytes of it) is
// read too, up to kMostLevels levels in all, and shows both as a file and
// as a directory of the same name. It is known by its first bytes alone
// (may_be_archive; a program by its end too, where a self-extractor's
// archive lies), and unpacked whole only then. A member that appears twice is shown
// once, as its last copy (the one unpacking the archive leaves, as when a
// tarball had a newer file appended); a file whose name is taken by a
// folder (or a folder's by a file) is shown once, as what came first; two
// whose stored names differ but come out the same in code page 437 (UTF-8
// "ПРИВЕТ" and "привет" are both "??????") are both shown, each with a
// ~N tail of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/host/archives/archive.h"

namespace disklore::archives {

inline constexpr int kMostLevels = 4;
inline constexpr uint64_t kMostNestedBytes = uint64_t{64} << 20;
// The data decompressed in all for the archives inside one archive.
inline constexpr uint64_t kMostNestedTotal = uint64_t{256} << 20;

struct ArchiveTree;

struct Folder;

struct Item {
  DirEntry entry;                       // a file, or a directory (a folder)
  int member = -1;                      // a file: its member
  std::unique_ptr<Folder> folder;       // a folder: what it holds
  std::unique_ptr<ArchiveTree> nested;  // a file that is an archive too
};

struct Folder {
  std::vector<Item> items;  // in the archive's order
};

struct ArchiveTree {
  Format format = Format::kZip;
  Members members;
  Folder root;
  // The FILE_ID.DIZ in the archive's top folder, as a comment
  // (diz_text.h); empty without one, or when not asked for.
  std::string comment;
  // An archive inside could not be read (damaged, too large): the tree
  // holds it as a plain file only.
  bool cut = false;
  uint16_t date = 0, time = 0;  // the archive file's own
  size_t items = 0;             // members in all, those inside included
};

struct ReadOptions {
  bool descriptions = false;     // read FILE_ID.DIZ
  uint16_t date = 0, time = 0;   // the archive file's own, for its folders
  Unpacker* unpacker = nullptr;  // the archive helper, for the library's formats
};

// The tree of the archive `file`, of `format` (recognise); none, with
// `why` set, for a damaged or hostile archive.
std::unique_ptr<ArchiveTree> read_archive(media::Medium& file, Format format,
                                          const ReadOptions& options, std::string* why);

// The folder at `names` (8.3 names) below `tree`'s top, through folders
// and archives inside; `*inside` is the archive that holds it. None when
// there is no such folder.
const Folder* find_folder(const ArchiveTree& tree, const std::vector<std::string>& names,
                          const ArchiveTree** inside);

// The item at `names` below `tree`'s top (the last name a file), and the
// chain of archives from `tree` down to the one holding it.
const Item* find_item(const ArchiveTree& tree, const std::vector<std::string>& names,
                      std::vector<const Item*>* archives_on_the_way);

}  // namespace disklore::archives
