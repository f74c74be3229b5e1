#include "platform/host/media/unpack.h"

#include <array>

#include "platform/byte_order.h"
#include "platform/host/media/cqm.h"
#include "platform/host/media/gzip.h"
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

// One container this program reads: how it is known, and how the disk in
// it is opened.
struct Container {
  bool (*is)(Medium& file);
  std::unique_ptr<Medium> (*open)(std::unique_ptr<Medium> file, std::string* why);
};

// Known by their content: each `is` looks at signatures and headers only.
constexpr std::array kContainers{
    Container{is_gzip, [](std::unique_ptr<Medium> f,
                          std::string* why) { return open_gzip(std::move(f), why); }},
    Container{is_zip, [](std::unique_ptr<Medium> f,
                         std::string* why) { return open_zip(std::move(f), why); }},
    Container{is_vhd, open_vhd},
    Container{is_vdi, open_vdi},
    Container{is_vmdk, open_vmdk},
    Container{is_qcow2, open_qcow2},
    Container{is_imd, open_imd},
    Container{is_cqm, open_cqm},
    Container{is_td0, open_td0},
};

const Container* container_of(Medium& m) {
  for (const Container& c : kContainers)
    if (c.is(m)) return &c;
  return nullptr;
}

// The longest a diskette may be, with room for the formats of its day.
constexpr uint64_t kMostDiskette = uint64_t{4} << 20;

}  // namespace

bool may_hold_partitions(Medium& file) {
  if (is_imd(file) || is_td0(file) || is_cqm(file)) return false;
  if (is_gzip(file) && file.length() >= 4) {
    // The last member's length, as its trailer states it.
    uint8_t isize[4];
    if (file.read(file.length() - 4, isize, 4) && get_le32(isize) < kMostDiskette) return false;
  }
  return true;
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
