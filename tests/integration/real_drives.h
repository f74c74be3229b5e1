#pragma once
// What the integration tests share: the fixture images the test run made,
// drive A: over real images through the program's own drive layer, and
// the catalogue's files as text.

#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/drives/mapped_drives.h"
#include "support/test_platform.h"

namespace disklore::test {

inline std::string fixture(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/" + name;
}

// Drive A: holding the images in turn (a swap list; `advance` as the drive
// map's word), FAT or CD-ROM as each one's contents say.
struct RealDrives {
  explicit RealDrives(const std::vector<std::string>& images, bool advance = false) {
    std::vector<std::unique_ptr<DiskSource>> media;
    for (const std::string& i : images) media.push_back(make_image_source(i));
    table.set('A', std::move(media), true, advance);
  }
  FixedClock clock;
  DriveTable table;
  MappedDrives drives{table, clock};
};

// Each file as "disk:path:NAME.EXT" (no dot without an extension).
inline std::vector<std::string> files_by_disk(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    std::string s(r.name_sv());
    if (!r.ext_sv().empty()) s += "." + std::string(r.ext_sv());
    out.push_back(std::to_string(r.disk) + ":" + db.dirnames[r.subdir]->str() + ":" + s);
  }
  return out;
}

}  // namespace disklore::test
