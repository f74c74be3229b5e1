#include "find/find_sums.h"

#include <algorithm>
#include <unordered_map>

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

namespace {

uint64_t key_hash(std::string_view key) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

}  // namespace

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
    const std::string key = sum_key(line);
    if (line.kind == SumLine::Kind::kImage) {
      const size_t nth = image_keys[key]++;
      image_lines_.push_back(ImageLine{line.disk, nth, ImageSums{line.name, line.size, line.sums},
                                       reader.line_number()});
      continue;
    }
    Line l;
    l.key_at = static_cast<uint32_t>(keys_.size());
    l.key_size = static_cast<uint32_t>(key.size());
    l.sums = line.sums;
    l.line = reader.line_number();
    keys_ += key;
    lines_.push_back(l);
  }
  keys_.shrink_to_fit();
  lines_.shrink_to_fit();
  index();
}

size_t CatalogueSums::slot(std::string_view key, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask)
    if (slots_[i] == kNone || key_of(lines_[slots_[i]]) == key) return i;
}

// Each key's lines chained in the file's order from one slot.
void CatalogueSums::index() {
  size_t n = 16;
  while (n < 2 * lines_.size()) n *= 2;
  slots_.assign(n, kNone);
  std::vector<uint32_t> tails(n, kNone);
  for (uint32_t k = 0; k < lines_.size(); ++k) {
    const std::string_view key = key_of(lines_[k]);
    const size_t at = slot(key, key_hash(key));
    if (slots_[at] == kNone)
      slots_[at] = k;
    else
      lines_[tails[at]].next = k;
    tails[at] = k;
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
  if (lines_.empty()) return nullptr;
  const std::string key = sum_key(sum_line_of_file(records_, fixed));
  const size_t at = slot(key, key_hash(key));
  // The slot moves on to the key's next line as each is taken.
  uint32_t& first = slots_[at];
  if (first == kNone) return nullptr;
  Line& l = lines_[first];
  if (l.taken) return nullptr;  // every line of the key is taken
  l.taken = true;
  if (l.next != kNone) first = l.next;
  return l.sums.any() ? &l.sums : nullptr;
}

const DiskImages& CatalogueSums::images(uint16_t d) const {
  return d < images_.size() ? images_[d] : kNoImages;
}

void CatalogueSums::finish() {
  for (const Line& l : lines_)
    if (!l.taken) note(l.line, "no file of the catalogue matches it");
}

std::vector<std::string> CatalogueSums::notices(const std::string& file) const {
  std::vector<std::string> out;
  for (const SumNotice& n : notices_) out.push_back(sum_notice_text(file, n));
  if (dropped_ > notices_.size())
    out.push_back(file + ": " + std::to_string(dropped_ - notices_.size()) + " more lines dropped");
  return out;
}

}  // namespace disklore
