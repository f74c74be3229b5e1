// One 360 KB diskette, made by mkfs.fat and mtools, in every bit-cell and
// flux form the program reads, side by side in one box: written by the
// test encoder (tests/support/flux_encoder.h) from the diskette's raw
// image, a KryoFlux dump both as the ZIP of its stream files and as a
// folder of them, and a MAME floppy image. SPACE alone catalogues each into a disk with the same
// files, sizes, dates, free space and totals as the raw image.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness/box.h"
#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"
#include "support/flux_encoder.h"

namespace disklore::e2e {
namespace {

TEST(FluxBox, OneDisketteInEveryFluxAndBitCellFormIsCataloguedAsItsRawImage) {
  Folder f;
  ASSERT_FALSE(f.dir.empty());
  ASSERT_TRUE(f.sh(
      "mkdir box work && seq 12000 > work/big && printf 'read me\\r\\n' > work/readme && "
      "printf 'Dear reader\\r\\n' > work/letter && "
      "faketime -f '2023-05-01 08:00:00' mkfs.fat -C -i 0B0C5EED -n FLUXED box/01-raw.img 360 "
      ">/dev/null && faketime -f '2023-05-01 08:01:00' mcopy -i box/01-raw.img work/readme "
      "::/README.TXT && faketime -f '2023-05-01 08:02:30' mcopy -i box/01-raw.img work/big "
      "::/BIG.DAT && faketime -f '2023-05-02 09:00:00' mmd -i box/01-raw.img ::/DOCS && "
      "faketime -f '2023-05-03 17:45:58' mcopy -i box/01-raw.img work/letter ::/DOCS/LETTER.DOC"));
  const std::string raw = f.read("box/01-raw.img");
  ASSERT_EQ(raw.size(), 368640u);
  const fluxtest::Tracks t = fluxtest::encode(raw, fluxtest::format_for(raw.size()));
  f.write("box/02-hfe.hfe", fluxtest::to_hfe(t, 1));
  f.write("box/03-hfe3.hfe", fluxtest::to_hfe(t, 3));
  f.write("box/04-mfm.mfm", fluxtest::to_hxc_mfm(t));
  f.write("box/05-86f.86f", fluxtest::to_86f(t));
  f.write("box/06-pri.pri", fluxtest::to_pri(t));
  f.write("box/07-tc.tc", fluxtest::to_tc(t));
  f.write("box/08-psi.psi", fluxtest::to_psi(raw, t.format));
  f.write("box/09-scp.scp", fluxtest::to_scp(t, {}));
  ASSERT_TRUE(f.sh("mkdir box/11-kf"));
  for (const auto& [name, bytes] : fluxtest::to_kryoflux(t, {}))
    f.write("box/11-kf/" + name, bytes);
  ASSERT_TRUE(f.sh("cd box/11-kf && zip -q -X ../10-kf.zip track*.raw"));
  f.write("box/12-mfi.mfi", fluxtest::to_mfi(t, {}));
  map_box(f);
  const std::vector<std::string> disks = {"01-RAW", "02-HFE", "03-HFE3", "04-MFM",
                                          "05-86F", "06-PRI", "07-TC",   "08-PSI",
                                          "09-SCP", "10-KF",  "11-KF",   "12-MFI"};

  Session s(box_session(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  ASSERT_NO_FATAL_FAILURE(read_box(s, disks, "A: empty  all 12 images read"));
  EXPECT_EQ(s.title(), "A: empty  all 12 images read");
  ASSERT_NO_FATAL_FAILURE(save_and_quit(s));

  for (const char* report : {"--files", "--disks"}) {
    SCOPED_TRACE(report);
    std::map<std::string, std::vector<std::string>> by_disk = export_by_disk(f.dir, report);
    ASSERT_EQ(by_disk.size(), disks.size());
    const std::vector<std::string> want = by_disk["01-RAW"];
    ASSERT_EQ(want.size(), std::string(report) == "--files" ? 3u : 1u);
    for (const std::string& name : disks) EXPECT_EQ(by_disk[name], want) << name;
  }
}

}  // namespace
}  // namespace disklore::e2e
