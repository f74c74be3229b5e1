// The layout of a diskette kept as tracks (sectors a track, their size and
// first ID, its sides) taken from what its first tracks agree on, not from
// its first track alone: a diskette whose track 0 never syncs, lacks a
// sector, holds sectors of another size, or whose second side is empty at
// cylinder 0 reads with that track's sectors unreadable and every other
// sector at its own offset, as its bytes; a track that holds another's
// sectors has none of its own. And opening decodes no more
// tracks than the layout needs: the disk's last track once, shared with
// the look at its last bytes.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/host/media/cell_disk.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"
#include "support/flux_encoder.h"

namespace disklore::media {
namespace {

using fluxtest::Format;
using fluxtest::Track;
using fluxtest::Tracks;
using mediatest::compare;
using mediatest::Comparison;

const std::string& raw() {
  return mediatest::flux_bytes("sector_test_360k.img");
}

Tracks tracks() {
  return fluxtest::encode(raw(), fluxtest::format_for(raw().size()));
}

using Decodes = std::map<std::pair<uint32_t, uint32_t>, int>;

// The cells of encoded tracks, each track's decodes counted.
class CountedTracks : public TrackSource {
 public:
  CountedTracks(Tracks t, Decodes& decodes) : tracks_(std::move(t)), decodes_(decodes) {}
  uint32_t cylinders() const override { return tracks_.cylinders; }
  uint32_t heads() const override { return tracks_.heads; }
  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    ++decodes_[{cylinder, head}];
    const Track& t = tracks_.at(cylinder, head);
    cells = t.cells;
    count = t.count;
    return true;
  }

 private:
  Tracks tracks_;
  Decodes& decodes_;
};

// A track of one sector-pattern side as another format writes it: its
// first sectors (from the disk's first), `sectors` of 128 << `size_code`.
Track formatted(uint32_t sectors, uint8_t size_code) {
  Format f = fluxtest::format_for(raw().size());
  f.cylinders = 1;
  f.heads = 1;
  f.sectors = sectors;
  f.size_code = size_code;
  return fluxtest::encode(raw(), f).tracks.front();
}

// A track of even flux, three cells apart, that never syncs.
Track never_syncs(const Track& like) {
  Track t = like;
  for (size_t i = 0; i < t.cells.size(); ++i)
    t.cells[i] = static_cast<uint8_t>(0x924924u >> (8 * (2 - i % 3)));
  return t;
}

// The track with its first sector's ID field spoilt (a data cell of its
// sector ID turned over, so that its CRC fails).
Track first_id_spoilt(const Track& like) {
  Track t = like;
  // The sector ID lies 42 bytes of 16 cells before the data: the ID, its
  // size code, CRC, 22 bytes of gap, 12 zeros, 3 sync bytes, the data mark.
  const size_t cell = t.data_at.front() - 42 * 16 + 15;
  t.cells[cell >> 3] = static_cast<uint8_t>(t.cells[cell >> 3] ^ (0x80u >> (cell & 7)));
  return t;
}

struct Damage {
  const char* name;
  std::function<void(Tracks&)> apply;
  uint64_t unreadable;  // sectors of 512 bytes; every other reads as the raw image
};

const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      {"track 0 never syncs", [](Tracks& t) { t.tracks[0] = never_syncs(t.tracks[0]); }, 9},
      {"track 0 lacks its last sector", [](Tracks& t) { t.tracks[0] = formatted(8, 2); }, 1},
      {"track 0 lacks its first sector",
       [](Tracks& t) { t.tracks[0] = first_id_spoilt(t.tracks[0]); }, 1},
      {"track 0 holds sectors of 1024 bytes", [](Tracks& t) { t.tracks[0] = formatted(5, 3); }, 9},
      {"track 0 holds sectors of 256 bytes", [](Tracks& t) { t.tracks[0] = formatted(16, 1); }, 9},
      {"the second side of cylinder 0 is empty",
       [](Tracks& t) { t.tracks[1].cells.assign(t.tracks[1].cells.size(), 0); }, 9},
      {"the second side of cylinder 0 never syncs",
       [](Tracks& t) { t.tracks[1] = never_syncs(t.tracks[1]); }, 9},
      {"both sides of cylinder 0 never sync",
       [](Tracks& t) {
         t.tracks[0] = never_syncs(t.tracks[0]);
         t.tracks[1] = never_syncs(t.tracks[1]);
       },
       18},
  };
  return all;
}

// Also as a 40-track diskette dumped in an 80-track drive; and opening and
// reading the whole disk decode each track once.
TEST(FluxLayout, ADamagedFirstCylinderLeavesItsSectorsUnreadableAndTheRestInPlace) {
  Format stepped = fluxtest::format_for(raw().size());
  stepped.double_step = true;
  for (const Format& format : {fluxtest::format_for(raw().size()), stepped})
    for (const Damage& d : damages()) {
      SCOPED_TRACE(std::string(d.name) + (format.double_step ? ", double stepped" : ""));
      Tracks t = fluxtest::encode(raw(), format);
      d.apply(t);
      Decodes decodes;
      std::string why;
      auto disk = open_cell_disk(std::make_unique<CountedTracks>(std::move(t), decodes), &why);
      EXPECT_TRUE(disk) << why;
      if (!disk) continue;
      EXPECT_EQ(disk->length(), raw().size());
      EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{720 - d.unreadable, d.unreadable, 0}));
      for (const auto& [track, n] : decodes) EXPECT_EQ(n, 1) << track.first << "/" << track.second;
    }
}

// The same through a form of bit cells and one of flux, found by content.
TEST(FluxLayout, ADamagedFirstCylinderInAnImageOfCellsAndOneOfFlux) {
  struct Form {
    const char* name;
    std::function<std::string(const Tracks&)> make;
  };
  const Form forms[] = {
      {"HFE 1", [](const Tracks& t) { return fluxtest::to_hfe(t, 1); }},
      {"SCP", [](const Tracks& t) { return fluxtest::to_scp(t, {}); }},
  };
  for (const Form& form : forms)
    for (const Damage& d : damages()) {
      SCOPED_TRACE(std::string(form.name) + ": " + d.name);
      Tracks t = tracks();
      d.apply(t);
      Unpacked u = unpack(make_memory_medium(form.make(t)));
      EXPECT_EQ(u.containers, 1) << u.why;
      if (u.containers != 1) continue;
      EXPECT_EQ(u.disk->length(), raw().size());
      EXPECT_EQ(compare(*u.disk, raw(), 512), (Comparison{720 - d.unreadable, d.unreadable, 0}));
    }
}

// Tracks that hold another track's sectors: their sectors name another
// cylinder or head, and read as none of this track's.
TEST(FluxLayout, ATrackHoldingAnothersSectorsIsUnreadable) {
  const Damage cases[] = {
      {"the second side of cylinder 5 a copy of its first",
       [](Tracks& t) { t.tracks[5 * 2 + 1] = t.tracks[5 * 2]; }, 9},
      {"cylinder 6 read from cylinder 7 (the drive stepped past)",
       [](Tracks& t) { t.tracks[6 * 2] = t.tracks[7 * 2]; }, 9},
      {"the last cylinder read from the one before",
       [](Tracks& t) {
         t.tracks[39 * 2] = t.tracks[38 * 2];
         t.tracks[39 * 2 + 1] = t.tracks[38 * 2 + 1];
       },
       18},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    Tracks t = tracks();
    d.apply(t);
    Unpacked u = unpack(make_memory_medium(fluxtest::to_hfe(t, 1)));
    EXPECT_EQ(u.containers, 1) << u.why;
    if (u.containers != 1) continue;
    EXPECT_EQ(u.disk->length(), raw().size());
    EXPECT_EQ(compare(*u.disk, raw(), 512), (Comparison{720 - d.unreadable, d.unreadable, 0}));
  }
}

// A diskette with no sector on any track is refused with a reason.
TEST(FluxLayout, TracksWithoutASectorAreRefused) {
  Tracks t = tracks();
  for (Track& track : t.tracks) track = never_syncs(track);
  Decodes decodes;
  std::string why;
  EXPECT_FALSE(open_cell_disk(std::make_unique<CountedTracks>(std::move(t), decodes), &why));
  EXPECT_FALSE(why.empty());
  // Only the first tracks are looked at, not the whole disk.
  EXPECT_LT(decodes.size(), 80u / 4);
}

// Opening an undamaged diskette and looking for a container in it decodes
// the two sides of cylinder 0 and the last track, and reading it whole
// decodes each other track once.
TEST(FluxLayout, OpeningDecodesCylinderZeroAndTheLastTrackOnly) {
  Decodes decodes;
  std::string why;
  auto cells = open_cell_disk(std::make_unique<CountedTracks>(tracks(), decodes), &why);
  ASSERT_TRUE(cells) << why;
  Unpacked u = unpack(std::move(cells));
  ASSERT_EQ(u.containers, 0);
  EXPECT_EQ(decodes, (Decodes{{{0, 0}, 1}, {{0, 1}, 1}, {{39, 1}, 1}}));
  EXPECT_EQ(compare(*u.disk, raw(), 512), (Comparison{720, 0, 0}));
  EXPECT_EQ(decodes.size(), 80u);
  for (const auto& [track, n] : decodes) EXPECT_EQ(n, 1) << track.first << "/" << track.second;
}

}  // namespace
}  // namespace disklore::media
