#include "platform/host/drives/typed_names.h"

#include "platform/dos_chars.h"

namespace disklore {

namespace {

// The device a name's last part stands for, as DOS finds a device: by the
// base of the name alone, whatever the extension or a colon after it
// ("NUL", "nul:", "NUL.DIR", "NUL.$$$").
Device device_named(std::string_view path) {
  size_t sep = path.find_last_of("\\/");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  std::string u = upcased(name.substr(0, name.find_first_of(".:")));
  if (u == "CON") return Device::kCon;
  if (u == "PRN" || u == "LPT1") return Device::kPrn;
  if (u == "NUL") return Device::kNul;
  if (u == "AUX" || u == "COM1" || u == "COM2" || u == "COM3" || u == "COM4" || u == "LPT2" ||
      u == "LPT3" || u == "CLOCK$")
    return Device::kReserved;
  return Device::kNone;
}

}  // namespace

std::optional<TypedName> parse_typed_name(std::string_view name, char logged) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  TypedName t;
  std::string_view rest = name;
  t.drive = logged;
  if (name.size() >= 2 && name[1] == ':') {
    char d = upcase(name[0]);
    if (d < 'A' || d > 'Z') return std::nullopt;
    t.drive = d;
    rest = name.substr(2);
  }
  // A device is the device on every drive and in every directory.
  t.device = device_named(rest);
  if (t.device != Device::kNone) return TypedName{t.device, 0, ""};
  if (rest.find(':') != std::string_view::npos) return std::nullopt;
  t.path.reserve(rest.size() + 1);
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) t.path.push_back('\\');
  for (char c : rest) t.path.push_back(c == '/' ? '\\' : c);
  return t;
}

bool climbs_above_root(std::string_view path) {
  size_t depth = 0;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      if (depth == 0) return true;
      --depth;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    at = end + 1;
  }
  return false;
}

}  // namespace disklore
