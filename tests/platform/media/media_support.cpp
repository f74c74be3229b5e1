#include "platform/media/media_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/host/media/disk_opener.h"
#include "platform/host/media/file_medium.h"

namespace disklore::mediatest {
namespace {

std::string fixture_path(std::string_view name) {
  return std::string(DISKLORE_FIXTURES) + "/" + std::string(name);
}

}  // namespace

// The bytes of the file at `path`, read once, then kept.
const std::string& kept_bytes(const std::string& path) {
  static std::map<std::string, std::string, std::less<>> kept;
  if (auto it = kept.find(path); it != kept.end()) return it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + path);
  in.seekg(0, std::ios::end);
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return kept.emplace(path, std::move(bytes)).first->second;
}

const std::string& fixture_bytes(std::string_view name) {
  return kept_bytes(fixture_path(name));
}

const std::string& flux_bytes(std::string_view name) {
  return kept_bytes(std::string(DISKLORE_SOURCE_DIR) + "/tests/fixtures/flux/" + std::string(name));
}

std::unique_ptr<media::Medium> fixture_medium(std::string_view name) {
  return media::open_file_medium(fixture_path(name), media::Access::kRead);
}

void put_le(std::string& bytes, uint64_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

void put_be(std::string& bytes, uint64_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes.at(offset + i) = static_cast<char>(value >> (8 * (width - 1 - i)));
}

uint64_t get_le(const std::string& bytes, uint64_t offset, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(offset + i));
  return v;
}

uint64_t get_be(const std::string& bytes, uint64_t offset, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v = v << 8 | static_cast<uint8_t>(bytes.at(offset + i));
  return v;
}

Comparison compare(media::Medium& m, std::string_view raw, size_t piece) {
  Comparison c;
  std::string buf(piece, '\0');
  for (uint64_t at = 0; at < m.length(); at += piece) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, m.length() - at));
    if (!m.read(at, buf.data(), n)) {
      ++c.unreadable;
      continue;
    }
    const size_t held = at < raw.size() ? std::min<size_t>(n, raw.size() - at) : 0;
    const std::string_view got(buf.data(), n);
    if ((held == 0 || got.substr(0, held) == raw.substr(at, held)) &&
        got.find_first_not_of('\0', held) == std::string_view::npos)
      ++c.same;
    else
      ++c.different;
  }
  return c;
}

uint64_t pieces(uint64_t bytes, uint64_t piece) {
  return (bytes + piece - 1) / piece;
}

void expect_reads_as_raw(media::Medium& disk, const std::string& raw, const std::string& back,
                         uint64_t unit) {
  EXPECT_EQ(compare(disk, raw, unit), (Comparison{pieces(raw.size(), unit), 0, 0}));
  EXPECT_EQ(compare(disk, back, unit).same, pieces(raw.size(), unit));
  // Sector-sized reads that straddle units, as a file system makes them.
  EXPECT_EQ(compare(disk, raw, 1500), (Comparison{pieces(raw.size(), 1500), 0, 0}));
  // Backwards, one unit after the other and over their seams.
  std::vector<char> buf(3000);
  for (uint64_t at = raw.size() - buf.size(); at > unit; at -= unit + 777) {
    ASSERT_TRUE(disk.read(at, buf.data(), buf.size())) << at;
    ASSERT_EQ(raw.compare(at, buf.size(), buf.data(), buf.size()), 0) << at;
  }
}

void expect_diskette_reads_as(media::Medium& disk, const std::string& raw, const char* no_write) {
  const uint64_t bytes = raw.size();
  EXPECT_EQ(read_whole(disk), raw);
  EXPECT_EQ(count(readable(disk, raw)), bytes / 512);
  // Reads that start and end inside sectors, several sectors at a time.
  std::string piece(3001, '\0');
  for (uint64_t at = 7; at + piece.size() <= bytes; at += 20011) {
    ASSERT_TRUE(disk.read(at, piece.data(), piece.size()));
    ASSERT_EQ(piece, raw.substr(at, piece.size())) << at;
  }
  char c;
  EXPECT_TRUE(disk.read(bytes - 1, &c, 1));
  EXPECT_FALSE(disk.read(bytes, &c, 1));
  EXPECT_FALSE(disk.read(UINT64_MAX, &c, 1));
  EXPECT_FALSE(disk.write(0, "x", 1)) << no_write;
}

bool reads_as(media::Medium& m, uint64_t offset, size_t n, uint8_t fill) {
  std::vector<uint8_t> buf(n);
  if (!m.read(offset, buf.data(), n)) return false;
  return std::all_of(buf.begin(), buf.end(), [fill](uint8_t b) { return b == fill; });
}

std::string all_bytes(media::Medium& m, size_t step) {
  std::string out;
  std::vector<char> buf(step);
  for (uint64_t at = 0; at < m.length(); at += step) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(step, m.length() - at));
    if (!m.read(at, buf.data(), n)) return out + "<read failed at " + std::to_string(at) + ">";
    out.append(buf.data(), n);
  }
  return out;
}

std::string read_whole(media::Medium& m) {
  std::string out(m.length(), '\0');
  EXPECT_TRUE(m.read(0, out.data(), out.size()));
  return out;
}

std::vector<bool> readable(media::Medium& m, const std::string& raw, size_t sector) {
  std::vector<bool> ok;
  std::string buf(sector, '\0');
  for (uint64_t at = 0; at + sector <= m.length(); at += sector) {
    ok.push_back(m.read(at, buf.data(), sector));
    if (ok.back()) {
      EXPECT_EQ(buf, raw.substr(at, sector)) << "sector " << at / sector;
    }
  }
  return ok;
}

size_t count(const std::vector<bool>& v) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), true));
}

void expect_opens_as_iso(const std::string& path, const std::string& iso) {
  SCOPED_TRACE(path);
  ASSERT_FALSE(iso.empty());
  media::DiskOpener opener(path);
  const std::shared_ptr<media::Medium> disk = opener.open();
  ASSERT_TRUE(disk) << opener.why();
  EXPECT_EQ(disk->length(), iso.size());
  EXPECT_TRUE(all_bytes(*disk, 2048 * 3 + 100) == iso);
  EXPECT_TRUE(all_bytes(*disk) == iso);
}

void expect_refused(const std::string& path, const std::string& why) {
  SCOPED_TRACE(path);
  media::DiskOpener opener(path);
  EXPECT_FALSE(opener.open());
  EXPECT_EQ(opener.why(), why);
}

}  // namespace disklore::mediatest
