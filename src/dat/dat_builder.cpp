#include "dat/dat_builder.h"

namespace disklore::dat {

namespace {

// Each byte's value as a hex digit, or -1: one look-up a digit, for a DAT
// holds millions of them.
struct HexDigits {
  int8_t value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = -1;
      if (c >= '0' && c <= '9') value[c] = static_cast<int8_t>(c - '0');
      if (c >= 'a' && c <= 'f') value[c] = static_cast<int8_t>(c - 'a' + 10);
      if (c >= 'A' && c <= 'F') value[c] = static_cast<int8_t>(c - 'A' + 10);
    }
  }
};

constexpr HexDigits kHexDigits;

int hex_digit(char c) {
  return kHexDigits.value[static_cast<uint8_t>(c)];
}

bool parse_size(std::string_view text, uint64_t& size) {
  if (text.empty() || text.size() > 19) return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// A name as the message quotes it: at most 60 bytes of it.
std::string quoted(std::string_view name) {
  constexpr size_t kShown = 60;
  std::string q(1, '"');
  q.append(name.substr(0, kShown));
  if (name.size() > kShown) q += "...";
  return q + "\"";
}

bool checksum(std::string_view text, uint8_t* out, size_t bytes, const char* what,
              std::string_view name, std::string* why) {
  if (parse_hex(text, out, bytes)) return true;
  *why = std::string("the ") + what + " of " + quoted(name) + " is not " +
         std::to_string(2 * bytes) + " hex digits";
  return false;
}

}  // namespace

bool parse_hex(std::string_view text, uint8_t* out, size_t bytes) {
  if (text.size() != 2 * bytes) return false;
  for (size_t i = 0; i < bytes; ++i) {
    const int hi = hex_digit(text[2 * i]);
    const int lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

void DatBuilder::header_name(std::string_view name) {
  dat_.name = std::string(name.substr(0, kLongestName));
}

void DatBuilder::begin_set() {
  in_set_ = true;
  named_ = false;
  dat_.sets.push_back(DatSet{{}, static_cast<uint32_t>(dat_.entries.size())});
}

bool DatBuilder::set_name(std::string_view name, std::string* why) {
  if (name.size() > kLongestName) {
    *why = "a set's name is longer than " + std::to_string(kLongestName) + " bytes";
    return false;
  }
  dat_.sets.back().name = dat_.names.add(name);
  named_ = !name.empty();
  return true;
}

bool DatBuilder::end_set(std::string* why) {
  in_set_ = false;
  if (dat_.sets.back().first == dat_.entries.size()) {
    dat_.sets.pop_back();
    return true;
  }
  if (named_) return true;
  *why = "a set without a name";
  return false;
}

bool DatBuilder::entry(const EntryFields& f, std::string* why) {
  if (f.name.empty()) {
    *why = "an entry without a name";
    return false;
  }
  if (f.name.size() > kLongestName) {
    *why = "an entry's name is longer than " + std::to_string(kLongestName) + " bytes";
    return false;
  }
  DatEntry e;
  e.disk = f.disk;
  if (!f.size.empty()) {
    if (!parse_size(f.size, e.size)) {
      *why = "the size of " + quoted(f.name) + " is not a number";
      return false;
    }
    e.has |= kHasSize;
  }
  uint8_t crc[4];
  if (!f.crc.empty()) {
    if (!checksum(f.crc, crc, sizeof crc, "crc", f.name, why)) return false;
    e.crc = uint32_t{crc[0]} << 24 | uint32_t{crc[1]} << 16 | uint32_t{crc[2]} << 8 | crc[3];
    e.has |= kHasCrc;
  }
  if (!f.md5.empty()) {
    if (!checksum(f.md5, e.md5.data(), e.md5.size(), "md5", f.name, why)) return false;
    e.has |= kHasMd5;
  }
  if (!f.sha1.empty()) {
    if (!checksum(f.sha1, e.sha1.data(), e.sha1.size(), "sha1", f.name, why)) return false;
    e.has |= kHasSha1;
  }
  // Not dumped: nothing to know it by.
  if ((e.has & (kHasCrc | kHasMd5 | kHasSha1)) == 0) return true;
  if (dat_.entries.size() >= kMostEntries) {
    *why = "more than " + std::to_string(kMostEntries) + " entries";
    return false;
  }
  e.set = static_cast<uint32_t>(dat_.sets.size() - 1);
  e.name = dat_.names.add(f.name);
  const size_t slash = f.name.find_last_of("/\\");
  e.leaf = slash == std::string_view::npos ? 0 : static_cast<uint16_t>(slash + 1);
  dat_.entries.push_back(e);
  return true;
}

}  // namespace disklore::dat
