#include "platform/keys.h"

#include <array>
#include <cstdio>

namespace disklore {

namespace {

struct Named {
  std::string_view name;
  Key key;
};

// Names of the keys that are not printable characters. The first name of a
// key is its canonical one.
constexpr std::array kNames{
    Named{"ret", Key::plain(0x0D)},
    Named{"esc", Key::plain(0x1B)},
    Named{"bs", Key::plain(0x08)},
    Named{"tab", Key::plain(0x09)},
    Named{"space", Key::plain(0x20)},
    Named{"lt", Key::plain('<')},
    Named{"nul", Key::extended(scan::kCtrlAt)},
    Named{"f1", Key::extended(0x3B)},
    Named{"f2", Key::extended(0x3C)},
    Named{"f3", Key::extended(0x3D)},
    Named{"f4", Key::extended(0x3E)},
    Named{"f5", Key::extended(0x3F)},
    Named{"f6", Key::extended(0x40)},
    Named{"f7", Key::extended(0x41)},
    Named{"f8", Key::extended(0x42)},
    Named{"f9", Key::extended(0x43)},
    Named{"f10", Key::extended(0x44)},
    Named{"f11", Key::extended(scan::kF11)},
    Named{"f12", Key::extended(scan::kF12)},
    Named{"home", Key::extended(scan::kHome)},
    Named{"up", Key::extended(scan::kUp)},
    Named{"pgup", Key::extended(scan::kPgUp)},
    Named{"left", Key::extended(scan::kLeft)},
    Named{"right", Key::extended(scan::kRight)},
    Named{"end", Key::extended(scan::kEnd)},
    Named{"down", Key::extended(scan::kDown)},
    Named{"pgdn", Key::extended(scan::kPgDn)},
    Named{"ins", Key::extended(scan::kInsert)},
    Named{"del", Key::extended(scan::kDelete)},
    Named{"unknown", Key::extended(scan::kUnknown)},
    Named{"break", Key::brk()},
    Named{"resize", Key::window_changed()},
};

std::optional<uint8_t> hex_byte(std::string_view s) {
  if (s.size() != 2) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v |= static_cast<unsigned>(c - 'a' + 10);
    else
      return std::nullopt;
  }
  return static_cast<uint8_t>(v);
}

// "c-a".."c-z" for control characters, "xHH" for any other byte, "sHH" for
// any other extended key.
std::optional<Key> parse_name(std::string_view name) {
  for (const Named& n : kNames)
    if (n.name == name) return n.key;
  if (name.size() == 3 && name.substr(0, 2) == "c-" && name[2] >= 'a' && name[2] <= 'z')
    return Key::plain(static_cast<uint8_t>(name[2] - 'a' + 1));
  if (name.size() == 3 && name[0] == 'x')
    if (auto b = hex_byte(name.substr(1)); b && *b != 0) return Key::plain(*b);
  if (name.size() == 3 && name[0] == 's')
    if (auto b = hex_byte(name.substr(1))) return Key::extended(*b);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Key>> parse_keys(std::string_view text) {
  std::vector<Key> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '<') {
      keys.push_back(Key::plain(static_cast<uint8_t>(c)));
      continue;
    }
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return std::nullopt;
    auto key = parse_name(text.substr(i + 1, close - i - 1));
    if (!key) return std::nullopt;
    keys.push_back(*key);
    i = close;
  }
  return keys;
}

std::string format_keys(const std::vector<Key>& keys) {
  std::string out;
  for (Key k : keys) {
    bool named = false;
    for (const Named& n : kNames) {
      if (n.key == k) {
        out += '<';
        out += n.name;
        out += '>';
        named = true;
        break;
      }
    }
    if (named) continue;
    char buf[8];
    if (k.is_extended()) {
      std::snprintf(buf, sizeof buf, "<s%02x>", k.scan);
      out += buf;
    } else if (k.ch >= 1 && k.ch <= 26 && k.scan == 0) {
      out += "<c-";
      out += static_cast<char>('a' + k.ch - 1);
      out += '>';
    } else if (k.ch >= 0x20 && k.ch < 0x7F && k.scan == plain_scan(k.ch)) {
      out += static_cast<char>(k.ch);
    } else {
      std::snprintf(buf, sizeof buf, "<x%02x>", k.ch);
      out += buf;
    }
  }
  return out;
}

}  // namespace disklore
