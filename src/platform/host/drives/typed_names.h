#pragma once
// How a file name typed by the user is understood, as DOS understands it:
// a device (CON, PRN or LPT1, NUL, with or without the colon, whatever the
// case), or a file on a drive: "X:" picks the drive, a name without one is
// on the logged drive; "\" (or "/") separates directories, and every path
// starts at the drive's root (each drive's current directory is its root).
// As on DOS, a device is found by the base of the name's last part alone,
// on any drive, in any directory, whatever its extension: "NUL.DIR",
// "B:\CAT\NUL.$$$" and "PRN.TXT" are devices too, so that a name completed
// with an extension, or a temporary name made from it, still names it.

#include <optional>
#include <string>
#include <string_view>

namespace disklore {

enum class Device {
  kNone,  // a file
  kCon,
  kPrn,  // PRN and LPT1
  kNul,
  kReserved,  // AUX, COM1-COM4, LPT2, LPT3, CLOCK$: devices this machine has not
};

struct TypedName {
  Device device = Device::kNone;
  char drive = 0;    // 'A'..'Z' for a file
  std::string path;  // from the drive's root, "\"-separated: "\\CAT\\WORK.DIR"
};

// None for a name that names nothing: empty, holding a NUL byte, or with a
// colon after something that is not a drive letter.
std::optional<TypedName> parse_typed_name(std::string_view name, char logged = 'C');

// Whether a drive path ("\\CAT\\..\\..\\X.DIR") climbs above the root
// with "..", as no DOS path can.
bool climbs_above_root(std::string_view path);

}  // namespace disklore
