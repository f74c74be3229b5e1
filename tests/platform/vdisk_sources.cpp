#include "platform/vdisk_sources.h"

#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/host/media/file_medium.h"

namespace disklore::vdisksrc {
namespace {

std::string fixture_path(std::string_view name) {
  return std::string(DISKLORE_FIXTURES) + "/" + std::string(name);
}

}  // namespace

const std::string& fixture_bytes(std::string_view name) {
  static std::map<std::string, std::string, std::less<>> kept;
  if (auto it = kept.find(name); it != kept.end()) return it->second;
  std::ifstream in(fixture_path(name), std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + std::string(name));
  in.seekg(0, std::ios::end);
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return kept.emplace(std::string(name), std::move(bytes)).first->second;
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
  std::vector<char> buf(piece);
  for (uint64_t at = 0; at < m.length(); at += piece) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, m.length() - at));
    if (!m.read(at, buf.data(), n))
      ++c.unreadable;
    else if (at + n <= raw.size() && raw.compare(at, n, std::string_view(buf.data(), n)) == 0)
      ++c.same;
    else
      ++c.different;
  }
  return c;
}

bool reads_as(media::Medium& m, uint64_t offset, size_t n, uint8_t fill) {
  std::vector<uint8_t> buf(n);
  if (!m.read(offset, buf.data(), n)) return false;
  for (uint8_t b : buf)
    if (b != fill) return false;
  return true;
}

}  // namespace disklore::vdisksrc
