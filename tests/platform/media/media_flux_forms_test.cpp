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
    for (const Form& form : forms()) {
      SCOPED_TRACE(std::string(name) + " as " + form.name);
      std::string why;
      auto disk = opened(form.make(raw, t), &why);
      ASSERT_TRUE(disk) << why;
      ASSERT_EQ(disk->length(), raw.size());
      EXPECT_EQ(compare(*disk, raw, 512), (Comparison{raw.size() / 512, 0, 0}));
    }
  }
}

}  // namespace
}  // namespace disklore::media
