#pragma once
// The volume label of a FAT volume: the first root-directory slot with the
// label attribute that is neither deleted nor a long-name slot. A label
// write changes that one slot (or fills the first free root slot when there
// is none) and keeps the boot sector's copy of the label in step where the
// boot sector has one, the FAT32 backup boot sector included. It writes
// nothing else.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/host/fat/directory.h"
#include "platform/host/fat/volume.h"

namespace disklore::fat {

// The slot number of the label in the root directory `root`.
std::optional<size_t> find_label(const DirSlots& root);

// The 11 name bytes of the label; none without one.
std::optional<std::string> read_label(Volume& v);

// FCB 16h: a new label where there is none; false when the name cannot be
// a label, the volume already has a label, or the root directory is full.
bool create_label(Volume& v, std::string_view name11, const DateTime& now);

// FCB 17h: the label `old11` renamed to `new11` in place, stamped `now`;
// false when the label is not `old11` or the name cannot be a label.
bool rename_label(Volume& v, std::string_view old11, std::string_view new11, const DateTime& now);

}  // namespace disklore::fat
