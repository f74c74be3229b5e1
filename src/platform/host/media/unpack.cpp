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
#include "platform/host/media/kryoflux.h"
#include "platform/host/media/mds.h"
#include "platform/host/media/mfi.h"
#include "platform/host/media/nrg.h"
#include "platform/host/media/pri.h"
#include "platform/host/media/psi.h"
#include "platform/host/media/qcow2.h"
#include "platform/host/media/raw_cd.h"
#include "platform/host/media/scp.h"
#include "platform/host/media/sevenz.h"
#include "platform/host/media/surface86.h"
#include "platform/host/media/td0.h"
#include "platform/host/media/transcopy.h"
#include "platform/host/media/vdi.h"
#include "platform/host/media/vhd.h"
#include "platform/host/media/vmdk.h"
#include "platform/host/media/xz_bzip2.h"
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
// An archive that may hold a disc's set of files (a CUE sheet and its
// BINs) gives the sheet, and where its files lie for the next container.
struct Container {
  using Open = std::unique_ptr<Medium> (*)(std::unique_ptr<Medium> file, std::string* why);
  using OpenBeside = std::unique_ptr<Medium> (*)(std::unique_ptr<Medium> file, const Beside* at,
                                                 std::string* why);
  using OpenSet = std::unique_ptr<Medium> (*)(std::unique_ptr<Medium> file, const UnpackHelp& help,
                                              Beside* next, std::string* why);
  bool (*is)(Medium& file);
  Open open;
  bool in_place;
  OpenBeside open_beside = nullptr;
  OpenSet open_set = nullptr;

  std::unique_ptr<Medium> open_in(std::unique_ptr<Medium> file, const Beside* at,
                                  const UnpackHelp& help, Beside* next, std::string* why) const {
    if (open_set) return open_set(std::move(file), help, next, why);
    return open_beside ? open_beside(std::move(file), at, why) : open(std::move(file), why);
  }
};

// Known by their content: each `is` looks at signatures and headers only.
constexpr std::array kContainers{
    Container{
        is_gzip,
        [](std::unique_ptr<Medium> f, std::string* why) { return open_gzip(std::move(f), why); },
        false},
    Container{is_kryoflux_zip, open_kryoflux_zip, false},  // before any other ZIP
    Container{is_zip, nullptr, false, nullptr,
              [](std::unique_ptr<Medium> f, const UnpackHelp&, Beside* next, std::string* why) {
                return open_zip_in(std::move(f), next, why);
              }},
    Container{is_7z, nullptr, false, nullptr,
              [](std::unique_ptr<Medium> f, const UnpackHelp& help, Beside* next,
                 std::string* why) { return open_7z(std::move(f), help.library, next, why); }},
    Container{is_xz, open_xz, false},
    Container{is_bzip2, open_bzip2, false},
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
    Container{is_scp, open_scp, false},
    Container{is_kryoflux_stream, nullptr, false, open_kryoflux},
    Container{is_nrg, open_nrg, true},  // before raw sectors: its first track may be one
    Container{is_mds, nullptr, true, open_mds},
    Container{is_raw_cd, open_raw_cd, true},
    Container{is_cue, nullptr, true, open_cue},
    Container{is_ccd, nullptr, true, open_ccd},
};

// Known by their last bytes: not looked for in a medium whose last bytes
// would cost unpacking all of it (a disk in a 7z or xz stream), which is
// then taken for the disk itself.
bool known_by_tail(const Container& c) {
  return c.is == is_vhd || c.is == is_nrg;
}

const Container* container_of(Medium& m) {
  const bool streamed = m.unpacks_as_read();
  for (const Container& c : kContainers)
    if (!(streamed && known_by_tail(c)) && c.is(m)) return &c;
  return nullptr;
}

}  // namespace

std::unique_ptr<Medium> disk_unpacking_nothing(std::unique_ptr<Medium> file, const Beside* at) {
  std::unique_ptr<Medium> m = std::move(file);
  for (int depth = 0; const Container* c = container_of(*m); ++depth) {
    if (!c->in_place || depth == kMaxDepth) return nullptr;
    std::string why;
    Beside next;
    m = c->open_in(std::move(m), depth == 0 ? at : nullptr, UnpackHelp{}, &next, &why);
    if (!m) return nullptr;
  }
  return m;
}

Unpacked unpack(std::unique_ptr<Medium> file, const Beside* at, const UnpackHelp& help) {
  Unpacked out;
  std::unique_ptr<Medium> m = std::move(file);
  // Where the files of a sheet lie: beside the file given, or, for a
  // sheet that came out of an archive, among the archive's members.
  Beside here;
  const Beside* sheet_at = at;
  while (const Container* c = container_of(*m)) {
    if (out.containers == kMaxDepth) {
      out.why = "containers nested more than four deep";
      return out;
    }
    Beside next;
    if (at) next.opened = at->opened;
    m = c->open_in(std::move(m), sheet_at, help, &next, &out.why);
    if (!m) return out;
    ++out.containers;
    here = std::move(next);
    sheet_at = here.members ? &here : nullptr;
  }
  out.disk = std::move(m);
  return out;
}

}  // namespace disklore::media
