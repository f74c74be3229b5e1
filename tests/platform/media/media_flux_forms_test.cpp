// Diskettes written by the test encoder (tests/support/flux_encoder.h) in
// every form of bit cells and flux this program reads. The encoder is
// checked first: the raw images of the fixtures' sector-pattern diskettes,
// encoded into each form, decode to every sector of those raw images. Then
// it shows what the fixtures lack: FAT diskettes made by mkfs.fat and
// mtools walked through each form as through their raw image, FM at single
// density, sectors of 128 to 8192 bytes and deleted data, HFE version 3's
// opcodes, a 40-track diskette in an 80-track dump, and a sector whose CRC
// fails in one revolution taken from another.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fat_support.h"
#include "platform/folder_fixture.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/media/ibm_track.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"
#include "support/flux_encoder.h"

namespace disklore::media {
namespace {

using fluxtest::Coding;
using fluxtest::FluxOptions;
using fluxtest::Format;
using fluxtest::Tracks;
using mediatest::compare;
using mediatest::Comparison;

// A KryoFlux dump held in memory: its stream files zipped by zip(1).
std::string zipped(const std::vector<std::pair<std::string, std::string>>& files) {
  test::ScratchFolder f;
  for (const auto& [name, bytes] : files) f.file(name, bytes);
  EXPECT_EQ(std::system(("cd '" + f.path() + "' && zip -q -0 dump.zip track*.raw").c_str()), 0);
  const std::vector<uint8_t> b = fattest::read_all(f.at("dump.zip"));
  return std::string(b.begin(), b.end());
}

struct Form {
  const char* name;
  std::function<std::string(const std::string& raw, const Tracks& t)> make;
};

const std::vector<Form>& forms() {
  static const std::vector<Form> all = {
      {"HFE 1", [](const std::string&, const Tracks& t) { return fluxtest::to_hfe(t, 1); }},
      {"HFE 3", [](const std::string&, const Tracks& t) { return fluxtest::to_hfe(t, 3); }},
      {"HxC MFM", [](const std::string&, const Tracks& t) { return fluxtest::to_hxc_mfm(t); }},
      {"86F", [](const std::string&, const Tracks& t) { return fluxtest::to_86f(t); }},
      {"PRI", [](const std::string&, const Tracks& t) { return fluxtest::to_pri(t); }},
      {"TC", [](const std::string&, const Tracks& t) { return fluxtest::to_tc(t); }},
      {"PSI",
       [](const std::string& raw, const Tracks& t) { return fluxtest::to_psi(raw, t.format); }},
      {"SCP", [](const std::string&, const Tracks& t) { return fluxtest::to_scp(t, {}); }},
      {"MFI", [](const std::string&, const Tracks& t) { return fluxtest::to_mfi(t, {}); }},
      {"KryoFlux ZIP",
       [](const std::string&, const Tracks& t) { return zipped(fluxtest::to_kryoflux(t, {})); }},
  };
  return all;
}

std::shared_ptr<Medium> opened(const std::string& bytes, std::string* why = nullptr) {
  Unpacked u = unpack(make_memory_medium(bytes));
  if (why) *why = u.why;
  return u.containers == 1 ? u.disk : nullptr;
}

// The encoder's check: the fixtures' raw images, encoded into each form,
// decode to every sector they hold.
TEST(FluxEncoder, TheFixturesRawImagesEncodedIntoEachFormDecodeToTheirSectors) {
  for (const char* name : {"sector_test_360k.img", "sector_test_1200k.img"}) {
    const std::string& raw = mediatest::flux_bytes(name);
    ASSERT_FALSE(raw.empty());
    const Tracks t = fluxtest::encode(raw, fluxtest::format_for(raw.size()));
    const bool high = raw.size() > 368640;
    for (const Form& form : forms()) {
      // The high-density disk in a few forms: its cells at twice the rate.
      if (high && std::string(form.name) != "HFE 3" && std::string(form.name) != "SCP") continue;
      SCOPED_TRACE(std::string(name) + " as " + form.name);
      std::string why;
      auto disk = opened(form.make(raw, t), &why);
      ASSERT_TRUE(disk) << why;
      ASSERT_EQ(disk->length(), raw.size());
      EXPECT_EQ(compare(*disk, raw, 512), (Comparison{raw.size() / 512, 0, 0}));
    }
  }
}

// A FAT diskette made by mkfs.fat and mtools, with files in its root and
// in a subdirectory, in `folder`; its raw image's path.
std::string fat_diskette(const test::ScratchFolder& f, const std::string& name, int kb,
                         const char* label) {
  const std::string img = f.at(name);
  int status = 0;
  fattest::run("mkfs.fat -C -n " + std::string(label) + " " + fattest::shell_quoted(img) + " " +
                   std::to_string(kb) + " && mmd -i " + fattest::shell_quoted(img) +
                   " ::GAMES && seq 1 8000 > " + fattest::shell_quoted(f.at("n.txt")) +
                   " && mcopy -i " + fattest::shell_quoted(img) + " " +
                   fattest::shell_quoted(f.at("n.txt")) + " ::NUMBERS.TXT && mcopy -i " +
                   fattest::shell_quoted(img) + " " + fattest::shell_quoted(f.at("n.txt")) +
                   " ::GAMES/LIST.TXT",
               &status);
  EXPECT_EQ(status, 0);
  return img;
}

std::string bytes_of(const std::string& path) {
  const std::vector<uint8_t> b = fattest::read_all(path);
  return std::string(b.begin(), b.end());
}

// The bytes of the file `path` on `src` as the viewer reads them; a mark
// when it cannot be read.
std::string contents(DiskSource& src, const std::string& path) {
  std::unique_ptr<Stream> s = src.open_read(path);
  if (!s) return "(unreadable)";
  std::string out;
  char buf[4096];
  for (size_t n; (n = s->read(buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

// The walk of a disk as the drive sees it: every entry, with its size,
// date and time, and each file's bytes.
std::vector<std::string> walk_of(const std::string& path) {
  std::unique_ptr<DiskSource> src = make_image_source(path);
  std::vector<std::string> out;
  if (!src) return out;
  if (auto label = src->label()) out.push_back("label " + *label);
  for (const fattest::Walked& w : fattest::walk(*src)) {
    out.push_back(w.path + " " + std::to_string(w.entry.size) + " " + std::to_string(w.entry.date) +
                  " " + std::to_string(w.entry.time));
    if ((w.entry.attr & 0x10) == 0) out.push_back(contents(*src, w.path));
  }
  return out;
}

// A FAT diskette walked through each form is the diskette its raw image
// is: the same label, files, sizes, dates; at double density (MFM), at
// single density (FM, five sectors of 512 bytes a track, one side), and
// as a 40-track diskette dumped in an 80-track drive.
TEST(FluxForms, AFatDisketteWalksThroughEachFormAsThroughItsRawImage) {
  test::ScratchFolder f;
  struct Disk {
    const char* name;
    int kb;
    Format format;
  };
  Format fm;
  fm.coding = Coding::kFm;
  fm.heads = 1;
  fm.sectors = 5;
  fm.track_cells = 50000;
  fm.cell_ns = 4000;
  Format stepped = fluxtest::format_for(368640);
  stepped.double_step = true;
  for (const Disk& d : {Disk{"dd.img", 360, fluxtest::format_for(368640)}, Disk{"fm.img", 100, fm},
                        Disk{"stepped.img", 360, stepped}}) {
    const std::string img = fat_diskette(f, d.name, d.kb, "FLUXDISK");
    const std::string raw = bytes_of(img);
    const std::vector<std::string> expected = walk_of(img);
    ASSERT_GT(expected.size(), 4u);
    const Tracks t = fluxtest::encode(raw, d.format);
    for (const Form& form : forms()) {
      if (d.format.double_step && std::string(form.name) == "PSI") continue;  // sectors, no tracks
      SCOPED_TRACE(std::string(d.name) + " as " + form.name);
      const std::string path = f.at(std::string(d.name) + ".form");
      f.file(std::string(d.name) + ".form", form.make(raw, t));
      EXPECT_EQ(walk_of(path), expected);
    }
  }
}

// A raw image of `bytes`, each sector's bytes its own (its number, then a
// pattern), in `format`.
std::string pattern(const Format& format) {
  const size_t size = size_t{128} << format.size_code;
  const size_t n = size_t{format.cylinders} * format.heads * format.sectors;
  std::string raw(n * size, '\0');
  for (size_t s = 0; s < n; ++s)
    for (size_t k = 0; k < size; ++k)
      raw[s * size + k] = static_cast<char>(s * 7 + k * 13 + (k >> 8));
  return raw;
}

// Sectors of 128 to 8192 bytes, in MFM at high density and in FM (up to
// what a track holds at twice single density's rate), read through a form
// of cells and one of flux; a deleted-data sector is flagged as such and
// reads as its data.
TEST(FluxForms, SectorsOf128To8192BytesInMfmAndFmAndDeletedData) {
  struct Case {
    Coding coding;
    uint8_t code;
    uint32_t sectors;
  };
  for (const Case& c :
       {Case{Coding::kMfm, 0, 16}, Case{Coding::kMfm, 1, 16}, Case{Coding::kMfm, 2, 18},
        Case{Coding::kMfm, 3, 8}, Case{Coding::kMfm, 4, 4}, Case{Coding::kMfm, 5, 2},
        Case{Coding::kMfm, 6, 1}, Case{Coding::kFm, 0, 16}, Case{Coding::kFm, 1, 8},
        Case{Coding::kFm, 2, 5}, Case{Coding::kFm, 3, 3}, Case{Coding::kFm, 4, 1},
        Case{Coding::kFm, 5, 1}}) {
    SCOPED_TRACE(std::string(c.coding == Coding::kFm ? "FM" : "MFM") + " size code " +
                 std::to_string(c.code));
    Format f;
    f.coding = c.coding;
    f.cylinders = 2;
    f.heads = 1;
    f.size_code = c.code;
    f.sectors = c.sectors;
    f.cell_ns = c.coding == Coding::kFm && c.code >= 3 ? 2000 : 1000;
    f.track_cells = c.coding == Coding::kFm && c.code >= 3 ? 100000 : 200000;
    if (c.coding == Coding::kFm && c.code < 3) {
      f.cell_ns = 4000;
      f.track_cells = 50000;
    }
    f.deleted = {0};
    const std::string raw = pattern(f);
    const Tracks t = fluxtest::encode(raw, f);
    const std::vector<TrackSector> first =
        decode_ibm_track(t.tracks[0].cells.data(), t.tracks[0].count);
    ASSERT_EQ(first.size(), c.sectors);
    for (const TrackSector& s : first) {
      EXPECT_TRUE(s.good);
      EXPECT_EQ(s.size_code, c.code);
      EXPECT_EQ(s.deleted, s.id == 1) << int(s.id);
    }
    for (const std::string& image :
         {fluxtest::to_86f(t), fluxtest::to_hfe(t, 1), fluxtest::to_scp(t, {})}) {
      auto disk = opened(image);
      ASSERT_TRUE(disk);
      EXPECT_EQ(compare(*disk, raw, size_t{128} << c.code),
                (Comparison{f.cylinders * f.sectors, 0, 0}));
    }
  }
}

// HFE version 3's opcodes in the cells: a byte of weak cells (F4h) inside
// a sector's data leaves that sector unreadable; an opcode no layout names
// (F7h) ends the track there, the sectors after it unreadable; no sector
// reads as other bytes.
TEST(FluxForms, HfeVersion3WeakCellsAndUnknownOpcodes) {
  const Format f = fluxtest::format_for(368640);
  const std::string raw = pattern(f);
  const std::string v3 = fluxtest::to_hfe(fluxtest::encode(raw, f), 3);
  // The first side's byte 3400 of the second cylinder's track (read first
  // cell first, stored last cell first), in its third sector's data.
  const uint64_t track = mediatest::get_le(v3, 512 + 4, 2) * 512;
  const uint64_t at = track + (3400 / 256) * 512 + 3400 % 256;
  struct Case {
    uint8_t stored;  // the opcode, its bits reversed as the file keeps them
    uint64_t unreadable;
  };
  // The weak byte spoils the third sector; the unknown opcode cuts the
  // track in it, its sectors 3 to 9 lost.
  for (const Case& c : {Case{0x2F, 1}, Case{0xEF, 7}}) {
    SCOPED_TRACE(int(c.stored));
    std::string img = v3;
    img[at] = static_cast<char>(c.stored);
    auto disk = opened(img);
    ASSERT_TRUE(disk);
    EXPECT_EQ(compare(*disk, raw, 512), (Comparison{720 - c.unreadable, c.unreadable, 0}));
  }
}

// A 40-track diskette dumped in an 80-track drive reads as the 40 tracks
// it holds, whether the tracks between are empty or copies.
TEST(FluxForms, AFortyTrackDisketteInAnEightyTrackDumpReadsAsFortyTracks) {
  const std::string& raw = mediatest::flux_bytes("sector_test_360k.img");
  for (const bool copies : {false, true}) {
    Format f = fluxtest::format_for(raw.size());
    f.double_step = true;
    f.copies_between = copies;
    const Tracks t = fluxtest::encode(raw, f);
    ASSERT_EQ(t.cylinders, 80u);
    for (const std::string& image :
         {fluxtest::to_hfe(t, 1), fluxtest::to_pri(t), fluxtest::to_scp(t, {})}) {
      SCOPED_TRACE(copies ? "copies between" : "empty between");
      auto disk = opened(image);
      ASSERT_TRUE(disk);
      ASSERT_EQ(disk->length(), raw.size());
      EXPECT_EQ(compare(*disk, raw, 512), (Comparison{720, 0, 0}));
    }
  }
}

// With several revolutions, a sector whose data CRC fails in one is taken
// from another; kept once, a spoilt revolution leaves every sector
// unreadable, never made up.
TEST(FluxForms, ASectorSpoiltInOneRevolutionIsTakenFromAnother) {
  const std::string& raw = mediatest::flux_bytes("sector_test_360k.img");
  const Tracks t = fluxtest::encode(raw, fluxtest::format_for(raw.size()));
  struct Case {
    int revolutions;
    int spoilt;
    Comparison expected;
  };
  for (const Case& c :
       {Case{3, 0, {720, 0, 0}}, Case{3, 2, {720, 0, 0}}, Case{1, 0, {0, 720, 0}}}) {
    SCOPED_TRACE(std::to_string(c.revolutions) + " revolutions, spoilt " +
                 std::to_string(c.spoilt));
    FluxOptions o;
    o.revolutions = c.revolutions;
    o.spoilt = c.spoilt;
    for (const std::string& image : {fluxtest::to_scp(t, o), zipped(fluxtest::to_kryoflux(t, o))}) {
      auto disk = opened(image);
      ASSERT_TRUE(disk);
      EXPECT_EQ(compare(*disk, raw, 512), c.expected);
    }
  }
}

}  // namespace
}  // namespace disklore::media
