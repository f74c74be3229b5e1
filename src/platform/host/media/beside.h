#pragma once
// The files a sheet names (a CUE sheet's BINs, a CloneCD image's IMG),
// found in the sheet's own folder and nowhere else: a name is taken by
// its base name alone (sheets carry the ripping machine's paths,
// C:\RIPS\GAME.BIN), then that name in the folder, else the one name
// there that matches it without regard to ASCII case. A sheet inside an
// archive (a ZIP of a CUE and its BINs) finds them the same way among the
// archive's members in its own folder of the archive.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

// The members of an archive, as a sheet among them opens them.
class ArchiveFiles {
 public:
  virtual ~ArchiveFiles() = default;
  // Every member that is a file, by its path in the archive ('/' between
  // folders).
  virtual const std::vector<std::string>& paths() const = 0;
  // The member paths()[k]; none when it cannot be read.
  virtual std::unique_ptr<Medium> open(size_t k) = 0;
};

// Where a sheet lies: its folder and its own name in it; in an archive,
// `members`, and `folder` the sheet's folder inside it ("" at its top, else
// ending in '/').
struct Beside {
  std::string folder;
  std::string own_name;
  std::shared_ptr<ArchiveFiles> members;
  // When given, the path of every file opened beside the sheet is added
  // (so that a change to one of them is seen), and the folder itself,
  // ending in '/', when a name was missing from it or matched only
  // without regard to case (so that a file put there later is seen).
  std::shared_ptr<std::vector<std::string>> opened;
};

// The folder and name of the file at `path`.
Beside beside_of(const std::string& path);

// What follows the last '/' or '\' of `name`.
std::string_view base_name(std::string_view name);

// The path of the regular file `name` beside the sheet (in its folder, not
// in an archive); empty when there is none, or more than one matches
// without regard to case.
std::string path_beside(const Beside& at, std::string_view name);

// The file `name` beside the sheet, opened for reading; none when there is
// no such regular file, or more than one matches without regard to case.
std::unique_ptr<Medium> open_beside(const Beside& at, std::string_view name);

}  // namespace disklore::media
