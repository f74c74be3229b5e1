#include "platform/host/media/unpack.h"

#include <array>

#include "platform/host/media/cqm.h"
#include "platform/host/media/gzip.h"
#include "platform/host/media/hfe.h"
#include "platform/host/media/hxc_mfm.h"
#include "platform/host/media/imd.h"
#include "platform/host/media/qcow2.h"
#include "platform/host/media/td0.h"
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
// unpacks it: a compressed file, a ZIP member, a diskette archive).
struct Container {
  bool (*is)(Medium& file);
  std::unique_ptr<Medium> (*open)(std::unique_ptr<Medium> file, std::string* why);
  bool in_place;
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
    Container{is_imd, open_imd, false},
    Container{is_cqm, open_cqm, false},
    Container{is_td0, open_td0, false},
    Container{is_hfe, open_hfe, false},
    Container{is_hxc_mfm, open_hxc_mfm, false},
};

const Container* container_of(Medium& m) {
  for (const Container& c : kContainers)
    if (c.is(m)) return &c;
  return nullptr;
}

}  // namespace

std::unique_ptr<Medium> disk_unpacking_nothing(std::unique_ptr<Medium> file) {
  std::unique_ptr<Medium> m = std::move(file);
  for (int depth = 0; const Container* c = container_of(*m); ++depth) {
    if (!c->in_place || depth == kMaxDepth) return nullptr;
    std::string why;
    m = c->open(std::move(m), &why);
    if (!m) return nullptr;
  }
  return m;
}

Unpacked unpack(std::unique_ptr<Medium> file) {
  Unpacked out;
  std::unique_ptr<Medium> m = std::move(file);
  while (const Container* c = container_of(*m)) {
    if (out.containers == kMaxDepth) {
      out.why = "containers nested more than four deep";
      return out;
    }
    m = c->open(std::move(m), &out.why);
    if (!m) return out;
    ++out.containers;
  }
  out.disk = std::move(m);
  return out;
}

}  // namespace disklore::media
