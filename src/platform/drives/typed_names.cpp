#include "platform/drives/typed_names.h"

namespace disklore {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_copy(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upper(c);
  return u;
}

Device device_named(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  std::string u = upper_copy(name);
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
  t.device = device_named(name);
  if (t.device != Device::kNone) return t;
  std::string_view rest = name;
  t.drive = logged;
  if (name.size() >= 2 && name[1] == ':') {
    char d = upper(name[0]);
    if (d < 'A' || d > 'Z') return std::nullopt;
    t.drive = d;
    rest = name.substr(2);
  }
  if (rest.find(':') != std::string_view::npos) return std::nullopt;
  t.path.reserve(rest.size() + 1);
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) t.path.push_back('\\');
  for (char c : rest) t.path.push_back(c == '/' ? '\\' : c);
  return t;
}

}  // namespace disklore
