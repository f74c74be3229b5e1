#include "diff/catalogue_diff.h"

#include "diff/file_pairing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <tuple>

namespace disklore {

std::string_view diff_path(const LoadedTables& t, uint16_t subdir) {
  return subdir == 0 ? std::string_view("\\") : t.paths[subdir]->view();
}

namespace {

bool same_text(const Text& a, const Text& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// The disks of one side matched to the other's, by index; -1 unmatched.
struct DiskPairs {
  std::vector<int32_t> old_to_new, new_to_old;
};

// Pairs the disks of the same name, in record order.
DiskPairs pair_by_name(const LoadedTables& a, const LoadedTables& b) {
  auto sorted = [](const LoadedTables& t) {
    std::vector<int32_t> order(t.disks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
      return t.disks[x]->name11() < t.disks[y]->name11();
    });
    return order;
  };
  const std::vector<int32_t> oa = sorted(a), ob = sorted(b);
  DiskPairs p{std::vector<int32_t>(a.disks.size(), -1), std::vector<int32_t>(b.disks.size(), -1)};
  size_t i = 0, j = 0;
  while (i < oa.size() && j < ob.size()) {
    const std::string_view x = a.disks[oa[i]]->name11(), y = b.disks[ob[j]]->name11();
    if (x < y) {
      ++i;
    } else if (y < x) {
      ++j;
    } else {
      p.old_to_new[oa[i]] = ob[j];
      p.new_to_old[ob[j]] = oa[i];
      ++i, ++j;
    }
  }
  return p;
}

// What a disk holds, as one text: its space and counts, then its files
// (path, name, extension, size, date, time) in a fixed order.
std::string disk_contents(const LoadedTables& t, int32_t disk,
                          const std::vector<std::vector<uint32_t>>& files_of) {
  const DiskRec& d = *t.disks[disk];
  std::string s = std::to_string(d.free) + ' ' + std::to_string(d.total) + ' ' +
                  std::to_string(d.nfiles) + ' ' + std::to_string(d.nsubdirs) + '\n';
  std::vector<std::string> lines;
  for (uint32_t f : files_of[disk]) {
    const FileRec& r = *t.files[f];
    std::string line(diff_path(t, r.subdir));
    line += '\0';
    line += r.name_sv();
    line += '\0';
    line += r.ext_sv();
    line += '\0';
    line += std::to_string(r.size) + ' ' + std::to_string(r.date) + ' ' + std::to_string(r.time);
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& l : lines) s.append(l).push_back('\n');
  return s;
}

std::vector<std::vector<uint32_t>> files_by_disk(const LoadedTables& t) {
  std::vector<std::vector<uint32_t>> of(t.disks.size());
  for (uint32_t f = 0; f < t.files.size(); ++f) of[t.files[f]->disk].push_back(f);
  return of;
}

// Pairs the unmatched disks that hold the same, when exactly one of each
// side does; the pairs are marked in `p`, and their numbers returned.
std::vector<std::pair<int32_t, int32_t>> pair_renamed(const LoadedTables& a, const LoadedTables& b,
                                                      DiskPairs& p) {
  std::map<std::string, std::pair<std::vector<int32_t>, std::vector<int32_t>>> held;
  std::vector<std::vector<uint32_t>> fa, fb;
  bool any_a = false, any_b = false;
  for (int32_t v : p.old_to_new) any_a |= v < 0;
  for (int32_t v : p.new_to_old) any_b |= v < 0;
  if (!any_a || !any_b) return {};
  fa = files_by_disk(a);
  fb = files_by_disk(b);
  for (size_t d = 0; d < a.disks.size(); ++d)
    if (p.old_to_new[d] < 0)
      held[disk_contents(a, static_cast<int32_t>(d), fa)].first.push_back(static_cast<int32_t>(d));
  for (size_t d = 0; d < b.disks.size(); ++d)
    if (p.new_to_old[d] < 0) {
      auto it = held.find(disk_contents(b, static_cast<int32_t>(d), fb));
      if (it != held.end()) it->second.second.push_back(static_cast<int32_t>(d));
    }
  std::vector<std::pair<int32_t, int32_t>> renamed;
  for (const auto& [contents, sides] : held)
    if (sides.first.size() == 1 && sides.second.size() == 1) {
      p.old_to_new[sides.first[0]] = sides.second[0];
      p.new_to_old[sides.second[0]] = sides.first[0];
      renamed.emplace_back(sides.first[0], sides.second[0]);
    }
  return renamed;
}

uint16_t disk_differences(const DiskRec& x, const DiskRec& y) {
  uint16_t d = 0;
  if (x.free != y.free) d |= kDiffFree;
  if (x.total != y.total) d |= kDiffTotal;
  if (x.nfiles != y.nfiles) d |= kDiffFiles;
  if (x.nsubdirs != y.nsubdirs) d |= kDiffSubdirs;
  if (x.indexed != y.indexed) d |= kDiffIndexed;
  if (x.bootable != y.bootable) d |= kDiffBootable;
  return d;
}

// A file of a disk on both sides, keyed by its disk's place in the report
// and its path, name and extension.
struct Keyed {
  int32_t group;
  std::string_view path, name, ext;
  uint32_t file;
};

Keyed keyed(const LoadedTables& t, int32_t group, uint32_t f) {
  const FileRec& r = *t.files[f];
  return {group, diff_path(t, r.subdir), r.name_sv(), r.ext_sv(), f};
}

}  // namespace

DiskFiles::DiskFiles(const LoadedTables& t) : start_(t.disks.size() + 1), files_(t.files.size()) {
  for (const auto& f : t.files) ++start_[f->disk + 1];
  for (size_t d = 1; d < start_.size(); ++d) start_[d] += start_[d - 1];
  std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
  for (uint32_t f = 0; f < t.files.size(); ++f) files_[next[t.files[f]->disk]++] = f;
}

namespace {

// What a file left unmatched is, for finding where it moved: with
// checksums, its SHA-1 when it has one; else its name, extension, size,
// date and time.
struct Stamped {
  int32_t group;
  bool by_sha1;
  std::array<uint8_t, 20> sha1;
  std::string_view name, ext;
  uint32_t size;
  uint16_t date, time;
  uint32_t file;
  auto key() const { return std::tie(group, by_sha1, sha1, name, ext, size, date, time); }
};

const Sums* sha1_of(const SumTable* sums, const FileRec& r) {
  const Sums* s = sums ? sums->file(r) : nullptr;
  return s && s->has(Sums::kSha1) ? s : nullptr;
}

Stamped stamped(const LoadedTables& t, const SumTable* sums, int32_t group, uint32_t f) {
  const FileRec& r = *t.files[f];
  if (const Sums* s = sha1_of(sums, r)) return {group, true, s->sha1, {}, {}, 0, 0, 0, f};
  return {group, false, {}, r.name_sv(), r.ext_sv(), r.size, r.date, r.time, f};
}

class Differ {
 public:
  Differ(const LoadedTables& a, const LoadedTables& b, const DiskFiles& files_a,
         const DiskFiles& files_b, const DiffSums* sums)
      : a_(a),
        b_(b),
        files_a_(files_a),
        files_b_(files_b),
        sums_a_(sums ? &sums->before : nullptr),
        sums_b_(sums ? &sums->after : nullptr) {}

  std::vector<Change> run() {
    DiskPairs p = pair_by_name(a_, b_);
    const std::vector<std::pair<int32_t, int32_t>> renamed = pair_renamed(a_, b_, p);
    disks(p, renamed);
    // The files of the disks from `split` on are compared on a core of
    // their own: the disks' changes are apart, as their moves are. Each
    // part is put in order where it was made, and the parts merged.
    const size_t split = share_of_files();
    in_order(out_);
    const auto disk_level = static_cast<std::ptrdiff_t>(out_.size());
    if (split < a_.disks.size()) {
      std::vector<Placed> beside;
      std::atomic<bool> done = false;
      // The caller waits for `done`, not for the thread's end; nothing of
      // this frame is touched after it.
      std::thread([&] {
        files(split, a_.disks.size(), beside);
        in_order(beside);
        done.store(true, std::memory_order_release);
      }).detach();
      files(0, split, out_);
      in_order(out_.begin() + disk_level, out_.end());
      while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
      const auto second = static_cast<std::ptrdiff_t>(out_.size());
      out_.insert(out_.end(), beside.begin(), beside.end());
      std::inplace_merge(out_.begin() + disk_level, out_.begin() + second, out_.end(), before);
    } else {
      files(0, a_.disks.size(), out_);
      in_order(out_.begin() + disk_level, out_.end());
    }
    std::inplace_merge(out_.begin(), out_.begin() + disk_level, out_.end(), before);
    std::vector<Change> changes;
    changes.reserve(out_.size());
    for (const Placed& c : out_) changes.push_back(c.change);
    return changes;
  }

 private:
  struct Placed {
    int32_t group;
    bool file_level;
    std::string_view path, name, ext;
    Change change;
  };
  static bool before(const Placed& x, const Placed& y) {
    return std::tie(x.group, x.file_level, x.path, x.name, x.ext) <
           std::tie(y.group, y.file_level, y.path, y.name, y.ext);
  }
  static void in_order(std::vector<Placed>::iterator from, std::vector<Placed>::iterator to) {
    std::stable_sort(from, to, before);
  }
  static void in_order(std::vector<Placed>& v) { in_order(v.begin(), v.end()); }

  void disk_change(int32_t group, Change c) { out_.push_back({group, false, {}, {}, {}, c}); }

  void disks(const DiskPairs& p, const std::vector<std::pair<int32_t, int32_t>>& renamed) {
    const auto na = static_cast<int32_t>(a_.disks.size());
    group_a_.assign(a_.disks.size(), -1);
    group_b_.assign(b_.disks.size(), -1);
    pair_of_ = p.old_to_new;
    for (int32_t d = 0; d < na; ++d) {
      const int32_t n = p.old_to_new[d];
      if (n < 0) {
        disk_change(d, {ChangeKind::kDiskRemoved, d, -1, -1, -1, 0});
        continue;
      }
      group_a_[d] = d;
      group_b_[n] = d;
      const bool was_renamed =
          std::find(renamed.begin(), renamed.end(), std::make_pair(d, n)) != renamed.end();
      if (was_renamed) disk_change(d, {ChangeKind::kDiskRenamed, d, n, -1, -1, 0});
      const uint16_t differs = disk_differences(*a_.disks[d], *b_.disks[n]);
      if (differs != 0) disk_change(d, {ChangeKind::kDiskChanged, d, n, -1, -1, differs});
    }
    for (size_t d = 0; d < b_.disks.size(); ++d)
      if (p.new_to_old[d] < 0)
        disk_change(na + static_cast<int32_t>(d),
                    {ChangeKind::kDiskAdded, -1, static_cast<int32_t>(d), -1, -1, 0});
  }

  void file_change(std::vector<Placed>& out, ChangeKind kind, const Keyed& at, int32_t old_file,
                   int32_t new_file, uint16_t differs) const {
    const int32_t od = old_file < 0 ? -1 : a_.files[old_file]->disk;
    const int32_t nd = new_file < 0 ? -1 : b_.files[new_file]->disk;
    const int32_t group = nd >= 0 ? group_b_[nd] : group_a_[od];
    out.push_back(
        {group, true, at.path, at.name, at.ext, {kind, od, nd, old_file, new_file, differs}});
  }

  // Files `o` and `n` paired on the disks of report place `group`.
  void matched(std::vector<Placed>& out, int32_t group, uint32_t o, uint32_t n) const {
    const FileRec& x = *a_.files[o];
    const FileRec& y = *b_.files[n];
    uint16_t stamp = 0, text = 0;
    if (x.size != y.size) stamp |= kDiffSize;
    if (x.date != y.date) stamp |= kDiffDate;
    if (x.time != y.time) stamp |= kDiffTime;
    const Sums* sx = sha1_of(sums_a_, x);
    const Sums* sy = sha1_of(sums_b_, y);
    if (sx && sy && sx->sha1 != sy->sha1) stamp |= kDiffSha1;
    if (!same_text(x.comment, y.comment)) text |= kDiffComment;
    if (!same_text(x.category, y.category)) text |= kDiffCategory;
    if (stamp == 0 && text == 0) return;
    const Keyed at = keyed(b_, group, n);
    const auto of = static_cast<int32_t>(o), nf = static_cast<int32_t>(n);
    if (stamp != 0) file_change(out, ChangeKind::kChanged, at, of, nf, stamp);
    if (text != 0) file_change(out, ChangeKind::kCommented, at, of, nf, text);
  }

  // The old disk from which on the paired disks hold the second core's
  // share of the old side's files paired, a little under half as that core
  // starts later; none when they are too few to share.
  size_t share_of_files() const {
    constexpr size_t kShared = 8192;
    size_t paired = 0;
    for (size_t d = 0; d < a_.disks.size(); ++d)
      if (group_a_[d] >= 0) paired += files_a_.of(d).size();
    if (paired < kShared) return a_.disks.size();
    size_t counted = 0;
    for (size_t d = 0; d < a_.disks.size(); ++d) {
      if (counted >= paired * 11 / 20) return d;
      if (group_a_[d] >= 0) counted += files_a_.of(d).size();
    }
    return a_.disks.size();
  }

  // The files of the old disks from `from` to `to` and their pairs,
  // paired by key, walked in record order, into `out`: the changes of the
  // files matched first, then the moves, removals and additions of the rest.
  void files(size_t from, size_t to, std::vector<Placed>& out) const {
    FilePairs pairs;
    size_t files = 0;
    for (size_t d = from; d < to; ++d) files += files_a_.of(d).size();
    pairs.matched.reserve(files);
    std::vector<Keyed> gone, come;
    for (size_t d = from; d < to; ++d)
      if (group_a_[d] >= 0) {
        const int32_t n = pair_of_[d];
        const size_t gone_from = pairs.old_left.size(), come_from = pairs.new_left.size();
        const size_t matched_from = pairs.matched.size();
        pair_files(a_, files_a_.of(d), b_, files_b_.of(n), pairs);
        for (size_t k = matched_from; k < pairs.matched.size(); ++k)
          matched(out, n, pairs.matched[k].first, pairs.matched[k].second);
        for (size_t k = gone_from; k < pairs.old_left.size(); ++k)
          gone.push_back(keyed(a_, n, pairs.old_left[k]));
        for (size_t k = come_from; k < pairs.new_left.size(); ++k)
          come.push_back(keyed(b_, n, pairs.new_left[k]));
      }
    moves(out, gone, come);
  }

  void moves(std::vector<Placed>& out, const std::vector<Keyed>& gone,
             const std::vector<Keyed>& come) const {
    auto stamps = [](const LoadedTables& t, const SumTable* sums, const std::vector<Keyed>& k) {
      std::vector<std::pair<Stamped, size_t>> s;
      s.reserve(k.size());
      for (size_t i = 0; i < k.size(); ++i)
        s.emplace_back(stamped(t, sums, k[i].group, k[i].file), i);
      std::stable_sort(s.begin(), s.end(),
                       [](const auto& x, const auto& y) { return x.first.key() < y.first.key(); });
      return s;
    };
    const auto sa = stamps(a_, sums_a_, gone), sb = stamps(b_, sums_b_, come);
    std::vector<bool> moved_a(gone.size()), moved_b(come.size());
    size_t i = 0, j = 0;
    while (i < sa.size() && j < sb.size()) {
      if (sa[i].first.key() < sb[j].first.key()) {
        ++i;
        continue;
      }
      if (sb[j].first.key() < sa[i].first.key()) {
        ++j;
        continue;
      }
      size_t ie = i, je = j;
      while (ie < sa.size() && sa[ie].first.key() == sa[i].first.key()) ++ie;
      while (je < sb.size() && sb[je].first.key() == sb[j].first.key()) ++je;
      if (ie - i == 1 && je - j == 1) {
        moved_a[sa[i].second] = moved_b[sb[j].second] = true;
        moved(out, gone[sa[i].second], come[sb[j].second]);
      }
      i = ie, j = je;
    }
    for (size_t k = 0; k < gone.size(); ++k)
      if (!moved_a[k])
        file_change(out, ChangeKind::kRemoved, gone[k], static_cast<int32_t>(gone[k].file), -1, 0);
    for (size_t k = 0; k < come.size(); ++k)
      if (!moved_b[k])
        file_change(out, ChangeKind::kAdded, come[k], -1, static_cast<int32_t>(come[k].file), 0);
  }

  void moved(std::vector<Placed>& out, const Keyed& o, const Keyed& n) const {
    const FileRec& x = *a_.files[o.file];
    const FileRec& y = *b_.files[n.file];
    uint16_t text = 0;
    if (!same_text(x.comment, y.comment)) text |= kDiffComment;
    if (!same_text(x.category, y.category)) text |= kDiffCategory;
    const auto of = static_cast<int32_t>(o.file), nf = static_cast<int32_t>(n.file);
    file_change(out, ChangeKind::kMoved, n, of, nf, 0);
    if (text != 0) file_change(out, ChangeKind::kCommented, n, of, nf, text);
  }

  const LoadedTables& a_;
  const LoadedTables& b_;
  const DiskFiles& files_a_;
  const DiskFiles& files_b_;
  const SumTable* sums_a_;  // none without checksums
  const SumTable* sums_b_;
  std::vector<int32_t> group_a_, group_b_;  // each disk's place in the report; -1 unmatched
  std::vector<int32_t> pair_of_;            // each old disk's new one; -1 none
  std::vector<Placed> out_;
};

}  // namespace

std::vector<Change> diff_catalogues(const LoadedTables& before, const LoadedTables& after,
                                    const DiskFiles& before_files, const DiskFiles& after_files,
                                    const DiffSums* sums) {
  return Differ(before, after, before_files, after_files, sums).run();
}

std::vector<Change> diff_catalogues(const LoadedTables& before, const LoadedTables& after,
                                    const DiffSums* sums) {
  return diff_catalogues(before, after, DiskFiles(before), DiskFiles(after), sums);
}

std::vector<size_t> count_changes(const std::vector<Change>& changes) {
  std::vector<size_t> n(kChangeKinds);
  for (const Change& c : changes) ++n[static_cast<size_t>(c.kind)];
  return n;
}

}  // namespace disklore
