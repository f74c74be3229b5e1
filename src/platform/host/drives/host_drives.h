#pragma once
// The drives and files of the real machine, set up from the drive map, for
// main() to hand to the program:
//
//   std::unique_ptr<HostDrives> host = HostDrives::load(clock, console);
//   for (const std::string& m : host->diagnostics()) ...;  // show each line
//   Platform p{console, host->drives(), host->files(), clock, core, process, breaks};
//   console.set_title(host->title());
//   console.set_swap_key([&] {  // F12: the next image of the indexing drive
//     if (host->insert_next(ctx.settings.idxdrive[0]) || host->insert_next())
//       console.set_title(host->title());
//   });
//   host->when_changed([&] { console.set_title(host->title()); });  // "advance"
//
// load() reads DISKLORE.DRV from the current directory, else
// $XDG_CONFIG_HOME/disklore/drives, else ~/.config/disklore/drives. Letters
// the map leaves out get the defaults: C: the current directory (the logged
// drive, where names without a drive letter go), A: /dev/fd0 when the
// machine has that floppy drive; the printer appends to PRN.TXT in the
// current directory. Relative paths in the map are taken from the current
// directory at start-up. On a drive with "label=file", every image answers
// with a label made from its file name, all different within the list
// (make_file_labels), and refuses a label write. On a drive with
// "label=auto", every image answers with its own label, or with that
// made-up one when it has none or an earlier image of the same pass of the
// list answered with the same (auto_labels.h), decided as the image is
// read, never at start-up. A "|command" printer is taken only from a map
// owned by the user that no one else may write. The diagnostics are whole lines without a line
// end, one for each map line that was not understood, pattern that
// matched nothing, or image, device or folder that is not there, in the
// order of the map's lines; they are for the user to see before the
// program starts (the banner clears the screen).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host/drives/dos_files.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/drives/mapped_drives.h"
#include "platform/host/drives/path_source.h"

namespace disklore {

class HostDrives {
 public:
  // Everything load() takes from the machine, spelled out for tests.
  struct Setup {
    std::string map_text;  // empty without a map
    std::string map_name = "DISKLORE.DRV";
    std::string home;
    std::string cwd;          // absolute
    bool has_floppy = false;  // /dev/fd0 is a block device
    // The map belongs to the user and no one else may change it. A printer
    // command runs whatever it says, so it is taken only from such a map;
    // from any other (a DISKLORE.DRV left in a shared folder, say) the
    // printer stays the default file, and the line is reported.
    bool map_is_own = true;
    ImageOpener open_image;  // make_image_source in the product
    // A hard disk with two or more FAT partitions is a medium of the list
    // for each, "disk.vhd:1", "disk.vhd:2", ...: how many an image holds,
    // and the opening of the k-th. Without them every image is one medium.
    std::function<int(const std::string& path)> count_partitions;
    std::function<std::unique_ptr<DiskSource>(const std::string& path, int partition)>
        open_partition;
    // The archive helper for the drives that read archives; empty: the
    // one beside this program.
    std::string unpacker;
  };

  static std::unique_ptr<HostDrives> load(Clock& clock, Console& console);
  static std::unique_ptr<HostDrives> build(const Setup& setup, Clock& clock, Console& console);

  Drives& drives() { return drives_; }
  Files& files() { return files_; }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }

  // "A: DISK1.IMG  B: fd0": the image in each image drive (folders are
  // not named), "A: empty" while the image or device is not there; names
  // shown as the console shows host text.
  std::string title() const { return table_.title(console_.charset()); }
  // The next image of the swap list of `drive` (0: the first drive with a
  // swap list); false when there is none to insert.
  bool insert_next(char drive = 0) { return table_.insert_next(drive); }
  // Called when a swap list that advances by itself has moved on.
  void when_changed(std::function<void()> changed) { table_.when_changed(std::move(changed)); }

  HostDrives(Clock& clock, Console& console, PrinterSink printer)
      : console_(console), drives_(table_, clock), files_(table_, console, std::move(printer)) {}

 private:
  Console& console_;
  DriveTable table_;
  MappedDrives drives_;
  DosFiles files_;
  std::vector<std::string> diagnostics_;
};

}  // namespace disklore
