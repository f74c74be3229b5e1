#pragma once
// The DOS names of an ISO 9660 directory's entries, as a CD-ROM extension
// of DOS showed them: the recorded name without its version (";1") and
// without the dot of a name that has no extension ("README."). A name
// that is a valid 8.3 name keeps it; a longer one (level 2 and 3 images)
// gets a short name by the rule of folder drives (short_names.h), the
// names of the directory taken in bytewise order, so that the same image
// always gives the same names.

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/iso/iso_directory.h"

namespace disklore::iso {

// A recorded identifier without version and closing dot.
std::string plain_name(std::string_view id);

// The DOS name of every record, in the same order: "." and ".." for the
// directory itself and its parent.
std::vector<std::string> dos_names(const std::vector<Record>& records);

}  // namespace disklore::iso
