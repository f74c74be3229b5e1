#pragma once
// One medium behind a drive letter: a FAT image or device, or a host folder.
// The drive layer (MappedDrives) turns DOS calls on a letter into calls on
// the source in the drive, and applies the DOS search rules on top.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/sums.h"

namespace disklore {

// An image file a disk is read from, for its checksums: its name as the
// collectors' lists give it ("GAME.IMG", "HD.VHD:2" for a partition), its
// size and the opening of its bytes from the start.
struct ImageFile {
  std::string name;
  uint64_t size = 0;
  std::function<std::unique_ptr<Stream>()> open;
  // Read through the medium the disk's files are read from (the image
  // inside a container), not a file of its own: it is not read while the
  // files are.
  bool shares_medium = false;
  // Checksums the image states of itself without being read (a CHD's
  // header gives the SHA-1 of its data and metadata): when any is known,
  // these are its checksums and `open` is not called.
  Sums stated;
};

class DiskSource {
 public:
  virtual ~DiskSource() = default;

  // The volume label: the 11-character name field of the root entry with
  // attribute 08h; none without one (or when the medium cannot be read).
  virtual std::optional<std::string> label() = 0;

  // Every entry of the directory `dir` ("\\" for the root, "\\GAMES\\OLD\\"
  // below it; upper case as DOS names are), in the directory's own order:
  // files, directories, hidden and system entries alike, "." and ".." in
  // subdirectories. Never LFN slots, deleted entries or the label entry. A
  // missing or unreadable directory gives a search that finds nothing.
  virtual std::unique_ptr<DirSearch> list(std::string_view dir) = 0;

  // Label writes (FCB 16h + 10h, 17h); false when the medium refuses.
  virtual bool create_label(std::string_view name11, const DateTime& now) = 0;
  virtual bool rename_label(std::string_view old11, std::string_view new11,
                            const DateTime& now) = 0;

  // DOS 36h figures; none when the medium cannot be read.
  virtual std::optional<FreeSpace> free_space() = 0;

  // A file for reading, raw bytes, by its DOS path ("\\GAMES\\X.TXT");
  // none when it is not there.
  virtual std::unique_ptr<Stream> open_read(std::string_view path) = 0;

  // The host path behind a DOS path, for sources whose files the program
  // may also write (folders): an existing name is found whatever the case
  // of its host name, a new one is taken as typed. None for images.
  virtual std::optional<std::string> host_path(std::string_view path) = 0;

  // What the window title shows for this medium (an image's file name).
  virtual std::string describe() const = 0;
  // The medium's name whether or not it is there (an image's file name),
  // for the title's notes on the images of a list.
  virtual std::string file_name() const { return describe(); }
  // Whether nothing at all is where the medium should be (a missing image).
  virtual bool missing() const { return false; }
  // Why a medium that is there is no disk, when it can say more than that
  // (a container it cannot read: "a differencing VHD needs its parent
  // disk"); empty otherwise.
  virtual std::string why_no_disk() { return ""; }

  // Whether there is a disk to read: false for an image that is neither a
  // FAT disk nor an ISO 9660 image (a blank or damaged file), and for a
  // path with nothing there.
  virtual bool is_disk() { return true; }

  // The disk has left the drive (the next one of a swap list went in):
  // whatever was kept of it (an unpacked container, an open file) may go.
  virtual void release() {}

  // The image files the disk is read from, in the order of DiskImages
  // (platform/sums.h): the image as the sets hold it first (the image
  // inside a container, a CUE set's sheet), then the others (the container
  // as it lies, each BIN). None for a folder. Nothing is read to list them
  // but what tells a sheet or a container.
  virtual std::vector<ImageFile> image_files() { return {}; }
};

// A source that stands for another, chosen at each call: every call goes to
// the medium() of the moment (an image or a folder at a path, a CD-ROM or a
// FAT image in one file).
class ForwardingSource : public DiskSource {
 public:
  std::optional<std::string> label() override { return medium().label(); }
  std::unique_ptr<DirSearch> list(std::string_view dir) override { return medium().list(dir); }
  bool create_label(std::string_view name11, const DateTime& now) override {
    return medium().create_label(name11, now);
  }
  bool rename_label(std::string_view old11, std::string_view new11, const DateTime& now) override {
    return medium().rename_label(old11, new11, now);
  }
  std::optional<FreeSpace> free_space() override { return medium().free_space(); }
  std::unique_ptr<Stream> open_read(std::string_view path) override {
    return medium().open_read(path);
  }
  std::optional<std::string> host_path(std::string_view path) override {
    return medium().host_path(path);
  }
  void release() override { medium().release(); }
  std::string why_no_disk() override { return medium().why_no_disk(); }
  std::vector<ImageFile> image_files() override { return medium().image_files(); }

 protected:
  virtual DiskSource& medium() = 0;
};

}  // namespace disklore
