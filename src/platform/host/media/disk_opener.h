#pragma once
// What an image path of the drive map holds, as the disk a file system
// reads: the file or device with its containers taken off (unpack.h).
//
// The path is looked at (its status) at every call. A regular file that is
// still the same file, unchanged, with the files a sheet in it opened
// beside it (a CUE sheet's BINs) unchanged too, and the sheet's folder
// unchanged when a name the sheet gives was missing from it or matched
// there only without regard to case, gives the disk already
// opened, so that a container is unpacked once and not at every directory
// of a walk; a changed or replaced file is opened afresh. A block device is opened anew
// at every call, since a new diskette in the drive leaves the device's
// status as it was.

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/file_medium.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/unpack.h"

namespace disklore::media {

// How the file or device at a path becomes the medium at the bottom of the
// stack: open_file_medium when none is given, or a medium around it that
// watches the reads.
using FileOpener = std::function<std::unique_ptr<Medium>(const std::string& path, Access access)>;

class DiskOpener {
 public:
  explicit DiskOpener(std::string path, FileOpener open_file = nullptr, UnpackHelp help = {})
      : path_(std::move(path)), open_file_(std::move(open_file)), help_(std::move(help)) {}

  // The disk for reading; none when there is nothing to read at the path,
  // or a container on it cannot be read (why() says so).
  std::shared_ptr<Medium> open();

  // The disk for a label write: a raw image or a device alone. None for
  // anything in a container: nothing is ever written into one.
  std::shared_ptr<Medium> open_for_writing();

  // The disk has left the drive: what was kept of it goes (memory, an
  // open file), to be opened again when it is next read.
  void release();

  // Why the last open() found no disk in a container; empty otherwise.
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }
  // How many containers the last open() took off (0: a raw image).
  int containers() const { return containers_; }

 private:
  std::unique_ptr<Medium> open_file(Access access) const;
  bool beside_unchanged() const;

  std::string path_;
  FileOpener open_file_;
  UnpackHelp help_;
  struct stat seen_ {};
  // The files opened beside the path's sheet, and their status then.
  std::vector<std::string> beside_;
  std::vector<struct stat> beside_seen_;
  bool kept_ = false;
  std::shared_ptr<Medium> disk_;
  int containers_ = 0;
  std::string why_;
};

}  // namespace disklore::media
