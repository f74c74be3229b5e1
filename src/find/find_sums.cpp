#include "find/find_sums.h"

#include <algorithm>

namespace disklore {

namespace {

bool agree(const Sums& want, const Sums& have, uint8_t which) {
  if (!want.has(which)) return true;
  if (!have.has(which)) return false;
  switch (which) {
    case Sums::kCrc32:
      return want.crc32 == have.crc32;
    case Sums::kMd5:
      return want.md5 == have.md5;
    default:
      return want.sha1 == have.sha1;
  }
}

std::string disk_name(const DiskRec& d) {
  std::string_view n = d.name_sv();
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return std::string(n);
}

const DiskImages kNoImages;

}  // namespace

bool sums_match(const SumCriteria& c, const Sums* s, uint64_t size) {
  if (!c.any()) return true;
  if (!s) return false;
  for (uint8_t which : {Sums::kCrc32, Sums::kMd5, Sums::kSha1})
    if (!agree(c.given, *s, which)) return false;
  if (!c.same) return true;
  if (size != c.same_size) return false;
  // The strongest checksum the copy has decides.
  for (uint8_t which : {Sums::kSha1, Sums::kMd5, Sums::kCrc32})
    if (s->has(which)) return agree(*c.same, *s, which);
  return false;
}

void CatalogueSums::note(uint64_t line, std::string why) {
  ++dropped_;
  notices_.push_back(SumNotice{line, std::move(why)});
  // Kept in line order, and no more of them than a reading keeps.
  std::sort(notices_.begin(), notices_.end(),
            [](const SumNotice& a, const SumNotice& b) { return a.line < b.line; });
  if (notices_.size() > kSumNoticesKept) notices_.pop_back();
}

void CatalogueSums::read(Reader& in) {
  SumReader reader(in);
  SumLine line;
  std::string why;
  std::unordered_map<std::string, size_t> image_keys;
  for (;;) {
    const SumReader::Next n = reader.next(&line, &why);
    if (n == SumReader::Next::kEnd) break;
    if (n == SumReader::Next::kBad) {
      note(reader.line_number(), why);
      continue;
    }
    if (line.kind == SumLine::Kind::kImage) {
      const size_t nth = image_keys[sum_key(line)]++;
      image_lines_.push_back(ImageLine{line.disk, nth, ImageSums{line.name, line.size, line.sums},
                                       reader.line_number()});
      continue;
    }
    Slots& slots = files_[sum_key(line)];
    slots.sums.push_back(line.sums);
    slots.lines.push_back(reader.line_number());
  }
}

void CatalogueSums::begin(const Database& db) {
  records_ = SumRecords{std::span<const Owned<DiskRec>>(db.disktab.data(), db.nv),
                        std::span<const Text>(db.dirnames.data(), db.ns),
                        {}};
  images_.assign(db.nv, DiskImages());
  std::unordered_map<std::string, std::vector<uint16_t>> of_name;
  for (uint16_t d = 0; d < db.nv; ++d) of_name[disk_name(db.disk(d))].push_back(d);
  for (ImageLine& l : image_lines_) {
    auto it = of_name.find(l.disk);
    if (it == of_name.end() || l.nth >= it->second.size()) {
      note(l.line, "no disk of the catalogue matches it");
      continue;
    }
    if (l.image.sums.any()) images_[it->second[l.nth]].push_back(std::move(l.image));
  }
  image_lines_.clear();
}

const Sums* CatalogueSums::take(const FileRec& fixed) {
  if (files_.empty()) return nullptr;
  auto it = files_.find(sum_key(sum_line_of_file(records_, fixed)));
  if (it == files_.end() || it->second.taken == it->second.sums.size()) return nullptr;
  const Sums& s = it->second.sums[it->second.taken++];
  return s.any() ? &s : nullptr;
}

const DiskImages& CatalogueSums::images(uint16_t d) const {
  return d < images_.size() ? images_[d] : kNoImages;
}

void CatalogueSums::finish(bool all_visited) {
  if (!all_visited) return;
  for (const auto& [key, slots] : files_)
    for (size_t k = slots.taken; k < slots.sums.size(); ++k)
      note(slots.lines[k], "no file of the catalogue matches it");
}

std::vector<std::string> CatalogueSums::notices(const std::string& file) const {
  std::vector<std::string> out;
  for (const SumNotice& n : notices_) out.push_back(sum_notice_text(file, n));
  if (dropped_ > notices_.size())
    out.push_back(file + ": " + std::to_string(dropped_ - notices_.size()) + " more lines dropped");
  return out;
}

}  // namespace disklore
