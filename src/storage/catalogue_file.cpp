#include "storage/catalogue_file.h"

#include <string>

#include "platform/byte_order.h"
#include "storage/record_codec.h"
#include "storage/sum_file.h"

namespace disklore {

namespace {

constexpr size_t kMagicLine = sizeof kDatabaseMagic;  // the text and its LF
constexpr size_t kLongestVersion = 6;                 // the loader's 7 bytes, less the LF
constexpr size_t kCounts = 6;

// A version as writers write it ("2.01", "1.00"): a digit, then digits
// and points.
bool is_version(std::string_view v) {
  if (v.empty() || v.size() > kLongestVersion || v[0] < '0' || v[0] > '9') return false;
  for (char c : v)
    if ((c < '0' || c > '9') && c != '.') return false;
  return true;
}

}  // namespace

bool starts_as_catalogue(std::string_view head) {
  if (!head.starts_with(std::string(kDatabaseMagic) + "\n")) return false;
  head.remove_prefix(kMagicLine);
  const size_t lf = head.substr(0, kLongestVersion + 1).find('\n');
  if (lf == std::string_view::npos || !is_version(head.substr(0, lf))) return false;
  head.remove_prefix(lf + 1);
  if (head.size() < kCounts) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(head.data());
  const uint16_t nv = get_le16(p), ns = get_le16(p + 2), nf = get_le16(p + 4);
  // 0xFFFF cannot be stored; every catalogue holds "Root".
  return nv != 0xFFFF && ns != 0xFFFF && nf != 0xFFFF && ns != 0;
}

namespace {

std::string read_head(Stream& in) {
  char head[kCatalogueHeadBytes];
  size_t got = 0;
  while (got < sizeof head) {
    const size_t n = in.read(head + got, sizeof head - got);
    if (n == 0) break;
    got += n;
  }
  return std::string(head, got);
}

}  // namespace

bool holds_catalogue(Stream& in) {
  return starts_as_catalogue(read_head(in));
}

// A catalogue's checksums file is kept as the catalogue is.
bool kept_from_output(const OpenForReading& open, std::string_view name) {
  std::unique_ptr<Stream> in = open(name);
  if (!in) return false;
  const std::string head = read_head(*in);
  in->close();
  return starts_as_catalogue(head) || head.starts_with(std::string(kSumVersionLine) + "\n");
}

bool kept_from_output(Files& files, std::string_view name) {
  return kept_from_output(
      [&files](std::string_view n) {
        return files.exists(n) ? files.open(n, OpenMode::kReadBinary) : nullptr;
      },
      name);
}

}  // namespace disklore
