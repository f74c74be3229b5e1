#pragma once
// The program's own drive layer set up from a drive map as the program
// sets it up: images and partitions of hard disks, their relative names
// taken from a folder of fixtures, or images and archives in a scratch
// folder.

#include <memory>
#include <string>

#include "platform/host/drives/host_drives.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/fat/fat_source.h"
#include "platform/host/media/disk_opener.h"
#include "support/test_platform.h"

namespace disklore::test {

struct MediaDrives {
  // The drives of the drive map `map`, its names relative to `cwd`.
  explicit MediaDrives(const std::string& map, const std::string& cwd = DISKLORE_FIXTURES) {
    HostDrives::Setup s;
    s.map_text = map;
    s.home = "/";
    s.cwd = cwd;
    s.open_image = [](const std::string& path) { return make_image_source(path); };
    s.count_partitions = count_fat_partitions;
    s.open_partition = [](const std::string& path, int partition) {
      return make_image_source(std::make_shared<media::DiskOpener>(path), partition);
    };
    host = HostDrives::build(s, clock, console);
  }
  FixedClock clock;
  FakeBreak breaks;
  ScriptedConsole console{breaks};
  std::unique_ptr<HostDrives> host;
};

// The drives of the drive map `map` in the scratch folder `folder` (the
// home and the current folder both), archives read through the archive
// helper as the program reads them.
inline std::unique_ptr<HostDrives> folder_drives(const std::string& map, const std::string& folder,
                                                 Clock& clock, Console& console) {
  HostDrives::Setup s;
  s.map_text = map;
  s.home = folder;
  s.cwd = folder;
  s.open_image = [](const std::string& path) { return make_image_source(path); };
  s.unpacker = DISKLORE_UNPACK_BINARY;
  return HostDrives::build(s, clock, console);
}

}  // namespace disklore::test
