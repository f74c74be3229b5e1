#include "platform/host/media/unpack.h"

#include <array>

#include "platform/host/media/ccd.h"
#include "platform/host/media/chd.h"
#include "platform/host/media/cqm.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/gzip.h"
#include "platform/host/media/hfe.h"
#include "platform/host/media/hxc_mfm.h"
#include "platform/host/media/imd.h"
#include "platform/host/media/mds.h"
#include "platform/host/media/mfi.h"
#include "platform/host/media/nrg.h"
#include "platform/host/media/pri.h"
#include "platform/host/media/psi.h"
#include "platform/host/media/qcow2.h"
#include "platform/host/media/raw_cd.h"
#include "platform/host/media/surface86.h"
#include "platform/host/media/td0.h"
#include "platform/host/media/transcopy.h"
#include "platform/host/media/vdi.h"
#include "platform/host/media/vhd.h"
#include "platform/host/media/vmdk.h"
#include "platform/host/media/zip.h"

namespace disklore::media {

namespace {

constexpr int kMaxDepth = 4;

// One container this program reads: how it is known, how the disk in it
// is opened, and whether that disk is read in place, through the tables of
// a virtual disk, block by block as it is asked for (otherwise opening it
// unpacks it: a compressed file, a ZIP member, a diskette archive). A
// sheet (a CUE sheet, a CloneCD descriptor) is opened with the folder it
// lies in, where the files it names are.
struct Container {
  using Open = std::unique_ptr<Medium> (*)(std::unique_ptr<Medium> file, std::string* why);
  using OpenBeside = std::unique_ptr<Medium> (*)(std::unique_ptr<Medium> file, const Beside* at,
                                                 std::string* why);
  bool (*is)(Medium& file);
  Open open;
  bool in_place;
  OpenBeside open_beside = nullptr;

  std::unique_ptr<Medium> open_in(std::unique_ptr<Medium> file, const Beside* at,
                                  std::string* why) const {
    return open_beside ? open_beside(std::move(file), at, why) : open(std::move(file), why);
  }
};

// Known by their content: each `is` looks at signatures and headers only.
constexpr std::array kContainers{
    Container{
        is_gzip,
        [](std::unique_ptr<Medium> f, std::string* why) { return open_gzip(std::move(f), why); },
        false},
    Container{
        is_zip,
        [](std::unique_ptr<Medium> f, std::string* why) { return open_zip(std::move(f), why); },
        false},
    Container{is_vhd, open_vhd, true},
    Container{is_vdi, open_vdi, true},
    Container{is_vmdk, open_vmdk, true},
    Container{is_qcow2, open_qcow2, true},
    Container{is_chd, open_chd, true},
    Container{is_imd, open_imd, false},
    Container{is_cqm, open_cqm, false},
    Container{is_td0, open_td0, false},
    Container{is_hfe, open_hfe, false},
    Container{is_hxc_mfm, open_hxc_mfm, false},
    Container{is_86f, open_86f, false},
    Container{is_pri, open_pri, false},
    Container{is_psi, open_psi, false},
    Container{is_transcopy, open_transcopy, false},
    Container{is_mfi, open_mfi, false},
    Container{is_nrg, open_nrg, true},  // before raw sectors: its first track may be one
    Container{is_mds, nullptr, true, open_mds},
    Container{is_raw_cd, open_raw_cd, true},
    Container{is_cue, nullptr, true, open_cue},
    Container{is_ccd, nullptr, true, open_ccd},
};

const Container* container_of(Medium& m) {
  for (const Container& c : kContainers)
    if (c.is(m)) return &c;
  return nullptr;
}

}  // namespace

std::unique_ptr<Medium> disk_unpacking_nothing(std::unique_ptr<Medium> file, const Beside* at) {
  std::unique_ptr<Medium> m = std::move(file);
  for (int depth = 0; const Container* c = container_of(*m); ++depth) {
    if (!c->in_place || depth == kMaxDepth) return nullptr;
    std::string why;
    m = c->open_in(std::move(m), depth == 0 ? at : nullptr, &why);
    if (!m) return nullptr;
  }
  return m;
}

Unpacked unpack(std::unique_ptr<Medium> file, const Beside* at) {
  Unpacked out;
  std::unique_ptr<Medium> m = std::move(file);
  while (const Container* c = container_of(*m)) {
    if (out.containers == kMaxDepth) {
      out.why = "containers nested more than four deep";
      return out;
    }
    m = c->open_in(std::move(m), out.containers == 0 ? at : nullptr, &out.why);
    if (!m) return out;
    ++out.containers;
  }
  out.disk = std::move(m);
  return out;
}

}  // namespace disklore::media
