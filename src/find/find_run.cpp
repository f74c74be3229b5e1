#include "find/find_run.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "database/arena.h"
#include "export/export_options.h"
#include "find/find_backups.h"
#include "find/find_dat.h"
#include "find/find_dat_items.h"
#include "find/find_duplicates.h"
#include "find/find_format.h"
#include "find/find_images.h"
#include "find/find_sort.h"
#include "find/find_sums.h"
#include "find/folded_search.h"
#include "patterns/wildmatch.h"
#include "platform/cp437.h"
#include "reports/selection.h"
#include "storage/catalogue_file.h"
#include "storage/read_database.h"
#include "storage/record_codec.h"
#include "storage/sum_file.h"

namespace disklore {

namespace {

// Every byte folded to its code page 437 capital, as the words were: one
// look-up a byte, for the search reads every text of every catalogue.
struct FoldTable {
  std::array<uint8_t, 256> up{};
  FoldTable() {
    for (size_t c = 0; c < up.size(); ++c) up[c] = cp437_upcase(static_cast<uint8_t>(c));
  }
};

bool holds_folded(std::string_view text, std::string_view word) {
  static const FoldTable fold;
  if (word.empty()) return true;
  if (word.size() > text.size()) return false;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const auto* w = reinterpret_cast<const uint8_t*>(word.data());
  const size_t last = text.size() - word.size();
  for (size_t at = 0; at <= last; ++at) {
    if (fold.up[t[at]] != w[0]) continue;
    size_t i = 1;
    while (i < word.size() && fold.up[t[at + i]] == w[i]) ++i;
    if (i == word.size()) return true;
  }
  return false;
}

bool words_found(const std::vector<std::string>& words, const FileTexts& t) {
  for (const std::string& w : words) {
    const bool in_comment = t.has_comment && holds_folded(t.comment, w);
    if (!in_comment && !(t.has_category && holds_folded(t.category, w))) return false;
  }
  return true;
}

// A hit of one catalogue: its file and the date and time the selection
// decoded.
struct Hit {
  uint16_t file = 0;
  uint16_t index = 0;  // its number among the catalogue's files
  FileStamp stamp;
  const Sums* sums = nullptr;  // its checksums, held by the scan's CatalogueSums
};

// The find's side of the scan of one catalogue: each file is tested by its
// fixed part first, and only a file that passes has its texts read; a
// record, texts and all, is built for a hit alone. The disks and paths go
// into the database of the hits.
class HitScan : public FileVisitor {
 public:
  // With `only` (increasing file numbers), the files wanted are among
  // those alone.
  HitScan(const FindSetup& s, CoreMeter& core, Database& db,
          const std::vector<uint16_t>* only = nullptr)
      : s_(s), core_(core), db_(db), only_(only), fixed_on_(s.options.sel.on), arena_(core) {
    // The criteria on the texts wait until the texts are read.
    fixed_on_[SelOption::kCategory] = false;
    fixed_on_[SelOption::kComment] = false;
    // No exception to make when the list is empty.
    if (s.settings.exceptions.empty()) fixed_on_[SelOption::kExceptions] = false;
    for (SelOption opt : kSelOptions) any_fixed_ = any_fixed_ || fixed_on_[opt];
    for (const std::string& w : s.options.words) searches_.emplace_back(w);
  }

  // Keeps the key of every file of the catalogue, in its order, for the
  // pairing of its .SUM lines (find_dat_items.h): every file is then
  // looked at, whatever its name.
  void keep_keys(std::vector<uint64_t>& keys) { keys_ = &keys; }

  void begin_files(LoadedTables& t, uint16_t nf) override {
    if (keys_) keys_->assign(nf, 0);
    db_.nv = static_cast<uint16_t>(t.disks.size());
    db_.ns = static_cast<uint16_t>(t.paths.size());
    db_.disktab = std::move(t.disks);
    db_.dirnames = std::move(t.paths);
    db_.dirdisk = std::move(t.dirdisk);
    db_.table_charge = std::move(t.charge);
    if (sums_) sums_->begin(db_);
    db_.filetab.clear();
    db_.filetab.reserve(std::min<size_t>(nf, 64));
    if (only_) {
      among_.assign(nf, false);
      for (uint16_t i : *only_)
        if (i < nf) among_[i] = true;
    }
  }

  // The hits become the database's files, in the order of the file.
  void end_files() {
    db_.filetab.shrink_to_fit();
    db_.nf = static_cast<uint16_t>(db_.filetab.size());
    db_.fileorder.resize(db_.nf);
    for (uint16_t f = 0; f < db_.nf; ++f) db_.fileorder[f] = f;
  }

  // The name pattern's characters before its first wildcard: a name that
  // does not begin with them cannot match.
  std::string_view name_prefix() const override {
    // The checksums' lines go to the files in their order: each is met.
    if (!fixed_on_[SelOption::kName] || sums_ || keys_) return {};
    const std::string& pattern = s_.options.sel.name;
    return std::string_view(pattern).substr(0, std::min(pattern.find_first_of("*?"), size_t{8}));
  }

  bool wants(uint16_t index, const FileRec& fixed) override {
    if (sums_) sums_of_file_ = sums_->take(fixed);
    if (keys_ && index < keys_->size()) (*keys_)[index] = file_key_hash(db_, fixed);
    if (only_ && (index >= among_.size() || !among_[index])) return false;
    if (!sums_match(s_.options.sums, sums_of_file_, fixed.size)) return false;
    if (!any_fixed_) return true;
    // Most files fail the name, the test a find nearly always makes: that
    // one first, before the date and time are decoded.
    const SelCrit& sel = s_.options.sel;
    if (fixed_on_[SelOption::kName] && !wildmatch(sel.name.c_str(), fixed.name.data()))
      return false;
    FileStamp stamp;
    return skiprecord(db_, s_.settings, s_.options.sel, fixed_on_, fixed, stamp) ==
           Verdict::kSelected;
  }

  // A buffer without every word holds no file with them all.
  bool may_want_within(std::string_view bytes) override {
    for (const FoldedSearch& w : searches_)
      if (!w.may_be_in(bytes)) return false;
    return true;
  }

  bool texts_wanted(const FileTexts& texts) override {
    return s_.options.words.empty() || words_found(s_.options.words, texts);
  }

  bool take(uint16_t index, const FileRec& fixed, const FileTexts& texts) override {
    const FindOptions& o = s_.options;
    Owned<FileRec> rec = make_owned_in<FileRec>(arena_.get(), core_, sizeof(FileRec));
    if (!rec) return false;
    FileRec& f = *rec;
    f.name = fixed.name;
    f.ext = fixed.ext;
    f.date = fixed.date;
    f.time = fixed.time;
    f.size = fixed.size;
    f.disk = fixed.disk;
    f.subdir = fixed.subdir;
    // Matched against DATs, a hit's texts are kept only for the criteria
    // that test them: they are no part of its record.
    const bool texts_kept =
        !keys_ || o.sel.on[SelOption::kCategory] || o.sel.on[SelOption::kComment];
    if (texts_kept && texts.has_comment &&
        !(f.comment = make_text_in(arena_.get(), core_, texts.comment)))
      return false;
    if (texts_kept && texts.has_category &&
        !(f.category = make_text_in(arena_.get(), core_, texts.category)))
      return false;
    db_.filetab.push_back(std::move(rec));
    Hit hit{static_cast<uint16_t>(db_.filetab.size() - 1), index, {}, sums_of_file_};
    if (skipfile(db_, s_.settings, o.sel, hit.file, hit.stamp) == Verdict::kSkipped) {
      db_.filetab.pop_back();
      return true;
    }
    hits.push_back(hit);
    return true;
  }

  std::vector<Hit> hits;  // their numbers among the database's files
  // The catalogue's checksums, when the search needs them (read before the
  // scan; none when it has no checksums file).
  void use_sums(std::unique_ptr<CatalogueSums> sums) { sums_ = std::move(sums); }
  CatalogueSums* sums() const { return sums_.get(); }
  // The checksums the hits point into, to keep while they are written.
  std::unique_ptr<CatalogueSums> release_sums() { return std::move(sums_); }

 private:
  std::unique_ptr<CatalogueSums> sums_;
  const Sums* sums_of_file_ = nullptr;  // of the file wants() last met
  const FindSetup& s_;
  CoreMeter& core_;
  Database& db_;
  const std::vector<uint16_t>* only_;
  std::vector<bool> among_;  // of only_, by file number
  std::vector<uint64_t>* keys_ = nullptr;
  SelSwitches fixed_on_;
  bool any_fixed_ = false;              // any criterion on the fixed part
  std::vector<FoldedSearch> searches_;  // of the words, in a buffer
  // The hits' records and texts, carved one after another as a load's are.
  Arena::Handle arena_;
};

// What one worker made of one input.
struct Searched {
  std::string text;       // the hits, as written (no sort, no duplicates)
  std::string complaint;  // why it could not be read; empty when it was
  // Sorted: each hit's keys as words (find_sort.h), its texts by their
  // number in `texts`, and its file's number.
  std::vector<uint32_t> words;
  std::vector<uint16_t> indexes;
  std::vector<std::string> texts;
  CatalogueCopies copies;                // the selected files, for the duplicates
  DatMatches dat;                        // against the DATs of --dat
  std::vector<std::string> notices;      // the lines of its .SUM the DAT matching dropped
  bool catalogue = false;                // read in full as a catalogue
  std::string images;                    // the disk images the checksum criteria found
  std::vector<std::string> sum_notices;  // what was wrong with its checksums file
};

class Search {
 public:
  Search(const FindSetup& s, const std::vector<FindInput>& inputs) : s_(s), inputs_(inputs) {}

  // Reads input `i` with the worker's own meter and writer.
  Searched one(size_t i, CoreMeter& core, HitWriter& writer) const;
  // Reads input `i` again for the hits of files `want` of the sort (in the
  // order of its files), the words they hold one after another in `words`,
  // into `db`: the hits and every word of their keys into `all`, or a
  // complaint when the catalogue no longer gives them, as it does once it
  // has changed. The hits' checksums are held by `sums`.
  std::string again(size_t i, const std::vector<uint16_t>& want, const std::vector<uint32_t>& words,
                    CoreMeter& core, Database& db, std::vector<Hit>& hits,
                    std::vector<uint32_t>& all, std::unique_ptr<CatalogueSums>& sums) const;
  // The rank of each text the sort's keys met on the shelf.
  void use_ranks(const std::unordered_map<std::string_view, uint32_t>* ranks) { ranks_ = ranks; }

 private:
  // Matches the hits of input `i` (in `db`) and its disks' images against
  // the DATs.
  void match(size_t i, const Database& db, const std::vector<Hit>& hits,
             const std::vector<uint64_t>& keys, Searched& r) const;
  // Scans input `i` into `scan`: empty when it was read in full, else why
  // not; `skipped` when it is no catalogue met in a folder.
  std::string scan(size_t i, CoreMeter& core, HitScan& scan, bool& skipped) const;
  // Reads the checksums file of input `i`, when the search needs it and
  // there is one, for `scan`.
  void read_sums(size_t i, HitScan& scan) const;
  const FindSetup& s_;
  const std::vector<FindInput>& inputs_;
  const std::unordered_map<std::string_view, uint32_t>* ranks_ = nullptr;
};

void Search::read_sums(size_t i, HitScan& scan) const {
  if (!needs_sums(s_.options)) return;
  std::string why;
  std::unique_ptr<Stream> file = s_.files.open(sum_file_name(inputs_[i].path), &why);
  if (!file) return;  // a catalogue without checksums has no such file
  auto sums = std::make_unique<CatalogueSums>();
  {
    Reader reader(*file);
    sums->read(reader);
  }
  file->close();
  scan.use_sums(std::move(sums));
}

std::string Search::scan(size_t i, CoreMeter& core, HitScan& scan, bool& skipped) const {
  skipped = false;
  const FindInput& in = inputs_[i];
  std::string why;
  std::unique_ptr<Stream> file = s_.files.open(in.path, &why);
  if (!file) return "cannot read " + in.path + ": " + why;
  LoadResult loaded;
  {
    Reader reader(*file);
    // A file met in a folder is a catalogue by its first bytes (the one
    // test of catalogue_file.h); any other (an empty one too) is passed
    // over.
    if (!in.named && !starts_as_catalogue(reader.buffered())) {
      skipped = true;
      return {};
    }
    loaded = scan_database(reader, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core, scan);
  }
  file->close();
  if (loaded.outcome == LoadOutcome::kNotDatabase && !in.named) {
    skipped = true;
    return {};
  }
  if (loaded.outcome != LoadOutcome::kComplete) return load_failure(loaded, in.path);
  scan.end_files();
  if (scan.sums()) scan.sums()->finish();
  return {};
}

Searched Search::one(size_t i, CoreMeter& core, HitWriter& writer) const {
  Searched r;
  const FindInput& in = inputs_[i];
  auto db = std::make_unique<Database>();
  HitScan scan(s_, core, *db);
  read_sums(i, scan);
  std::vector<uint64_t> keys;
  if (s_.dats) scan.keep_keys(keys);
  bool skipped = false;
  r.complaint = this->scan(i, core, scan, skipped);
  if (skipped || !r.complaint.empty()) return r;
  r.catalogue = true;
  const FindOptions& o = s_.options;
  // With --dat the matching reads the checksums file again and names its
  // faults itself, and its records are the only output.
  if (const CatalogueSums* sums = scan.sums(); sums && !s_.dats) {
    if (sums->damaged()) r.sum_notices = sums->notices(sum_file_name(in.path));
    if (o.sums.any() && !o.duplicates)
      r.images = image_hits(o, s_.shown, s_.charset, in.path, *db, *sums);
  }
  if (s_.dats) {
    match(i, *db, scan.hits, keys, r);
    return r;
  }
  const bool sorting = sorted(o) && !o.duplicates;
  const unsigned words = std::min(sort_words(o.sort), kHeldSortWords);
  writer.catalogue(in.path, *db);
  SortTexts texts;
  auto text = [&](std::string_view t) { return texts.number(t); };
  if (sorting) {
    r.words.resize(scan.hits.size() * words);
    r.indexes.reserve(scan.hits.size());
  }
  if (o.duplicates) r.copies.copies.reserve(scan.hits.size());
  for (const Hit& h : scan.hits) {
    if (o.duplicates) {
      r.copies.add(*db, h.file, h.sums);
    } else if (sorting) {
      // Every key's texts numbered, the held words kept.
      std::array<uint32_t, kMostSortWords> all{};
      hit_words(o.sort, *db, db->file(h.file), text, all.data());
      std::copy_n(all.begin(), words, &r.words[r.indexes.size() * words]);
      r.indexes.push_back(h.index);
    } else {
      writer.hit(r.text, h.file, h.stamp, h.sums);
    }
  }
  if (o.duplicates) r.copies.keep_places(*db);
  r.texts = texts.texts();
  return r;
}

void Search::match(size_t i, const Database& db, const std::vector<Hit>& hits,
                   const std::vector<uint64_t>& keys, Searched& r) const {
  if (s_.wait_dats) s_.wait_dats();
  std::vector<SelectedFile> selected;
  selected.reserve(hits.size());
  for (const Hit& h : hits) selected.push_back(SelectedFile{h.file, h.index});
  const std::string& path = inputs_[i].path;
  const DatRecordWriter writer(s_.options.format, s_.shown, s_.charset);
  DatMatcher matcher(*s_.dats, path, writer, !s_.options.missing, r.dat);
  catalogue_items(s_.files, path, db, selected, keys, s_.options.sel, matcher, r.notices);
  matcher.finish();
}

std::string Search::again(size_t i, const std::vector<uint16_t>& want,
                          const std::vector<uint32_t>& words, CoreMeter& core, Database& db,
                          std::vector<Hit>& hits, std::vector<uint32_t>& all,
                          std::unique_ptr<CatalogueSums>& sums) const {
  HitScan scan(s_, core, db, &want);
  read_sums(i, scan);
  bool skipped = false;
  std::string why = this->scan(i, core, scan, skipped);
  if (!why.empty()) return why;
  std::string changed = inputs_[i].path + ": changed while it was searched";
  if (skipped || scan.hits.size() != want.size()) return changed;
  const SortKeys& keys = s_.options.sort;
  const unsigned n = sort_words(keys), held = std::min(n, kHeldSortWords);
  bool unknown = false;  // a text the shelf had not
  auto rank = [&](std::string_view t) -> uint32_t {
    const auto at = ranks_->find(t);
    if (at != ranks_->end()) return at->second;
    unknown = true;
    return 0;
  };
  std::array<uint32_t, kMostSortWords> got{};
  for (size_t k = 0; k < want.size(); ++k) {
    const Hit& h = scan.hits[k];
    hit_words(keys, db, db.file(h.file), rank, got.data());
    direct_words(keys, got.data(), n);
    if (h.index != want[k] || unknown ||
        !std::equal(got.begin(), got.begin() + held, &words[k * held]))
      return changed;
    all.insert(all.end(), got.begin(), got.begin() + n);
  }
  hits = std::move(scan.hits);
  sums = scan.release_sums();
  return {};
}

// The inputs shared among the workers: each takes the next one not yet
// taken, no further than `window` inputs ahead of the writing, so that
// only so many catalogues' hits wait at any time.
// A thread is woken only when what it waits for has come: the writer
// when the input it waits for is done, one worker when the window has
// moved on by one.
class Queue {
 public:
  Queue(size_t n, size_t window) : results_(n), done_(n, false), window_(window) {}

  std::optional<size_t> take() {
    std::unique_lock lock(m_);
    ++room_waiters_;
    room_.wait(lock, [&] { return next_ >= results_.size() || next_ < written_ + window_; });
    --room_waiters_;
    if (next_ >= results_.size()) {
      room_.notify_all();  // every other worker ends too
      return std::nullopt;
    }
    return next_++;
  }
  void put(size_t i, Searched r) {
    std::unique_lock lock(m_);
    results_[i] = std::move(r);
    done_[i] = true;
    const bool wake = waiting_for_ == i;
    lock.unlock();
    if (wake) ready_.notify_one();
  }
  // The result of input i, once it is there; the window moves on past it.
  Searched get(size_t i) {
    std::unique_lock lock(m_);
    waiting_for_ = i;
    ready_.wait(lock, [&] { return done_[i]; });
    waiting_for_ = kNone;
    Searched r = std::move(results_[i]);
    written_ = i + 1;
    const bool wake = room_waiters_ > 0;
    lock.unlock();
    if (wake) room_.notify_one();
    return r;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::mutex m_;
  std::condition_variable ready_, room_;
  std::vector<Searched> results_;
  std::vector<bool> done_;
  size_t window_, next_ = 0, written_ = 0;
  size_t waiting_for_ = kNone;  // the input the writer waits for
  size_t room_waiters_ = 0;     // workers waiting for the window to move
};

// Writes the duplicates report of the inputs' copies, backups beside their own
// catalogues left out.
void write_duplicates(const std::vector<FindInput>& inputs, Duplicates& duplicates,
                      const std::vector<bool>& read, FindFormat format, const FindSetup& s,
                      const std::function<void(const std::string&)>& write) {
  std::vector<std::string> paths;
  paths.reserve(inputs.size());
  for (const FindInput& in : inputs) paths.push_back(in.path);
  duplicates.leave_out(backups_beside_catalogues(paths, read));
  duplicates.report(format, s.shown, s.charset, write);
}

// The hits of one catalogue within one part of the sorted order, read again.
// Its hits are written as soon as it is read, and its records let go:
// the part holds their lines alone.
struct Reread {
  uint32_t catalogue = 0;
  std::vector<uint16_t> want;   // its files, in their order
  std::vector<uint32_t> words;  // the keys of each, one after another
  std::vector<uint32_t> all;    // every word of each one's keys, read again
  std::string text;             // the hits as written, one after another
  std::vector<uint32_t> ends;   // where each hit's ends in `text`
  std::string complaint;
};

// The most hits whose records are held at once while a sort by compact
// keys is written, as their lines: the order is written a part of this
// many at a time,
// each catalogue with hits in the part read again for them and its hits'
// lines made.
constexpr size_t kRereadPart = size_t{1} << 18;

// Writes the hits sorted by compact keys: for each part of the order, the
// catalogues it takes are read again on `cores.size()` threads, then its
// hits written in order. A catalogue that fails is complained of once and
// its hits left out from then on.
// What the writing of a sorted shelf takes.
struct KeyedRun {
  const FindSetup& s;
  const std::vector<FindInput>& inputs;
  const Search& search;
  std::vector<std::unique_ptr<CoreMeter>>& cores;
  const std::function<void(const std::string&)>& write;
  const std::function<void(const std::string&)>& complain;
  FindOutcome& outcome;
};

template <unsigned W>
void write_keyed(const KeyedRun& run, std::deque<KeyedHit<W>>& order) {
  const FindSetup& s = run.s;
  const std::vector<FindInput>& inputs = run.inputs;
  auto& cores = run.cores;
  const auto& write = run.write;
  std::vector<bool> failed(inputs.size(), false);
  std::string text;
  // By keys of more words than a hit holds, a part ends where the held
  // words change, and the rest of the words, read again, order it.
  const unsigned n = sort_words(s.options.sort);
  const bool wide = n > W;
  for (size_t from = 0, to; from < order.size(); from = to) {
    to = std::min(order.size(), from + kRereadPart);
    while (wide && to < order.size() && order[to].key == order[to - 1].key) ++to;
    // The part's hits by catalogue and file; each one's place in its
    // catalogue's list.
    std::vector<uint32_t> by_file(to - from);
    for (size_t k = 0; k < by_file.size(); ++k) by_file[k] = static_cast<uint32_t>(k);
    std::sort(by_file.begin(), by_file.end(), [&](uint32_t a, uint32_t b) {
      const KeyedHit<W>& x = order[from + a];
      const KeyedHit<W>& y = order[from + b];
      return x.catalogue != y.catalogue ? x.catalogue < y.catalogue : x.index < y.index;
    });
    std::vector<Reread> reads;
    std::vector<uint32_t> read_of(to - from), slot(to - from);
    for (uint32_t k : by_file) {
      const KeyedHit<W>& h = order[from + k];
      if (reads.empty() || reads.back().catalogue != h.catalogue) {
        reads.emplace_back();
        reads.back().catalogue = h.catalogue;
      }
      read_of[k] = static_cast<uint32_t>(reads.size() - 1);
      slot[k] = static_cast<uint32_t>(reads.back().want.size());
      reads.back().want.push_back(h.index);
      reads.back().words.insert(reads.back().words.end(), h.key.begin(), h.key.end());
    }
    by_file = {};
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (size_t t = 0; t < cores.size(); ++t)
      workers.emplace_back([&, t] {
        HitWriter lines(s.options.format, s.shown, s.charset);
        for (size_t r; (r = next++) < reads.size();) {
          Reread& rd = reads[r];
          const uint32_t c = rd.catalogue;
          if (failed[c]) continue;
          Database db;
          std::vector<Hit> hits;
          std::unique_ptr<CatalogueSums> sums;
          rd.complaint = run.search.again(c, rd.want, rd.words, *cores[t], db, hits, rd.all, sums);
          if (!rd.complaint.empty()) continue;
          lines.catalogue(inputs[c].path, db);
          rd.ends.reserve(hits.size());
          for (const Hit& h : hits) {
            lines.hit(rd.text, h.file, h.stamp, h.sums);
            rd.ends.push_back(static_cast<uint32_t>(rd.text.size()));
          }
        }
      });
    for (std::thread& w : workers) w.join();
    for (const Reread& rd : reads) {
      const uint32_t c = rd.catalogue;
      if (rd.complaint.empty() || failed[c]) continue;
      run.complain(rd.complaint);
      run.outcome.inputs_read = false;
      failed[c] = true;
    }
    std::vector<uint32_t> written;
    written.reserve(to - from);
    for (uint32_t k = 0; k < to - from; ++k)
      if (!failed[reads[read_of[k]].catalogue]) written.push_back(k);
    if (wide)
      std::stable_sort(written.begin(), written.end(), [&](uint32_t a, uint32_t b) {
        const Reread& x = reads[read_of[a]];
        const Reread& y = reads[read_of[b]];
        const uint32_t* p = &x.all[size_t{slot[a]} * n];
        const uint32_t* q = &y.all[size_t{slot[b]} * n];
        return std::lexicographical_compare(p, p + n, q, q + n);
      });
    for (const uint32_t k : written) {
      const Reread& rd = reads[read_of[k]];
      if (failed[rd.catalogue]) continue;
      const uint32_t begin = slot[k] == 0 ? 0 : rd.ends[slot[k] - 1];
      text.append(rd.text, begin, rd.ends[slot[k]] - begin);
      if (text.size() >= kStreamBuffer) {
        write(text);
        text.clear();
      }
    }
  }
  write(text);
}

// The hits of a sorted shelf, each as its words (texts by their number in
// the shelf's table), catalogue and file one after another in `flat`: their
// texts ranked, each key turned its way, put in order and written. `flat`
// is let go block by block as the hits move.
template <unsigned W>
void sort_keyed(const KeyedRun& run, std::deque<uint32_t>& flat,
                const std::vector<uint32_t>& ranks) {
  const SortKeys& keys = run.s.options.sort;
  const std::vector<bool> texts = text_words(keys);
  std::deque<KeyedHit<W>> order;
  while (!flat.empty()) {
    KeyedHit<W> h{};
    for (unsigned w = 0; w < W; ++w) {
      const uint32_t v = flat.front();
      flat.pop_front();
      h.key[w] = texts[w] && v != 0 ? ranks[v - 1] : v;
    }
    direct_words(keys, h.key.data(), W);
    h.catalogue = flat.front();
    flat.pop_front();
    h.index = static_cast<uint16_t>(flat.front());
    flat.pop_front();
    order.push_back(h);
  }
  std::deque<uint32_t>().swap(flat);
  std::sort(order.begin(), order.end(), keyed_before<W>);
  write_keyed(run, order);
}

using SortKeyed = void (*)(const KeyedRun&, std::deque<uint32_t>&, const std::vector<uint32_t>&);

template <size_t... W>
constexpr std::array<SortKeyed, sizeof...(W)> sorts_keyed(std::index_sequence<W...> /*words*/) {
  return {&sort_keyed<static_cast<unsigned>(W + 1)>...};
}

}  // namespace

FindOutcome run_find(const FindSetup& s, const std::vector<FindInput>& inputs, Writer& out,
                     const std::function<void(const std::string&)>& complain) {
  const FindOptions& o = s.options;
  FindOutcome outcome;
  const bool sorting = sorted(o) && !o.duplicates;
  const unsigned threads =
      static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(s.threads, inputs.size())));
  Search search(s, inputs);
  // Matched against DATs, each result holds a record for every file with
  // checksums: no more waiting than one for each worker.
  Queue queue(inputs.size(), s.dats ? size_t{threads} + 1 : size_t{2} * threads);
  // One meter for each worker, alive until the kept catalogues are gone.
  std::vector<std::unique_ptr<CoreMeter>> cores;
  for (unsigned t = 0; t < threads; ++t) cores.push_back(std::make_unique<CoreMeter>());
  // On one core the inputs are read in turn by the writing thread itself,
  // with no hand-over between threads for each catalogue.
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads && threads > 1; ++t)
    workers.emplace_back([&, t] {
      HitWriter writer(o.format, s.shown, s.charset);
      while (std::optional<size_t> i = queue.take())
        queue.put(*i, search.one(*i, *cores[t], writer));
    });
  HitWriter own_writer(o.format, s.shown, s.charset);
  auto result = [&](size_t i) {
    return threads > 1 ? queue.get(i) : search.one(i, *cores[0], own_writer);
  };

  auto write = [&](const std::string& text) {
    if (outcome.written && !text.empty()) outcome.written = out.write(text.data(), text.size());
  };
  const DatRecordWriter dat_writer(o.format, s.shown, s.charset);
  if (s.dats && s.wait_dats) s.wait_dats();
  if (s.dats)
    write(dat_writer.header());
  else if (!o.duplicates)
    write(find_header(o.format));
  // With --dat, the entries of each DAT something on the shelf is.
  std::vector<std::vector<bool>> found;
  if (s.dats)
    for (size_t d = 0; d < s.dats->size(); ++d)
      found.emplace_back(s.dats->dat(d).entries.size(), false);
  // A sort keeps no record: the keys of every hit as words, its texts by
  // their number in the table of the shelf's texts, in blocks, never copied
  // as they grow.
  std::deque<uint32_t> keyed;
  SortTexts shelf_texts;
  const unsigned words = std::min(sort_words(o.sort), kHeldSortWords);
  const std::vector<bool> text_word = text_words(o.sort);
  // The duplicates wait for every input: a backup is left out once its own
  // catalogue is known to be among them. Each input's copies are taken as
  // it comes.
  Duplicates duplicates(o.by_content);
  std::vector<bool> read;
  std::string images;  // sorted: the images found, after every file
  for (size_t i = 0; i < inputs.size(); ++i) {
    Searched r = result(i);
    if (!r.complaint.empty()) {
      complain(r.complaint);
      outcome.inputs_read = false;
    }
    for (const std::string& notice : r.sum_notices) complain(notice);
    for (const std::string& n : r.notices) complain(n);
    if (!r.sum_notices.empty() || !r.notices.empty()) outcome.inputs_read = false;
    images += r.images;
    if (s.dats) {
      for (size_t d = 0; d < r.dat.known.size(); ++d)
        for (uint32_t e : r.dat.known[d]) found[d][e] = true;
      write(r.dat.text);
    } else if (o.duplicates) {
      duplicates.add(inputs[i].path, std::move(r.copies));
      read.push_back(r.catalogue);
    } else if (sorting) {
      std::vector<uint32_t> number(r.texts.size());
      for (size_t t = 0; t < r.texts.size(); ++t) number[t] = shelf_texts.number(r.texts[t]);
      for (size_t k = 0; k < r.indexes.size(); ++k) {
        for (unsigned w = 0; w < words; ++w) {
          const uint32_t v = r.words[k * words + w];
          keyed.push_back(text_word[w] && v != 0 ? number[v - 1] : v);
        }
        keyed.push_back(static_cast<uint32_t>(i));
        keyed.push_back(r.indexes[k]);
      }
    } else {
      write(r.text);
    }
    // Unsorted, each catalogue's images follow its files.
    if (!sorting) write(std::exchange(images, {}));
  }
  for (std::thread& w : workers) w.join();

  if (sorting && words > 0) {
    const std::vector<uint32_t> ranks = shelf_texts.ranks();
    std::unordered_map<std::string_view, uint32_t> rank_of;
    for (size_t t = 0; t < ranks.size(); ++t) rank_of.emplace(shelf_texts.texts()[t], ranks[t]);
    search.use_ranks(&rank_of);
    static constexpr auto kSorts = sorts_keyed(std::make_index_sequence<kMostSortWords>());
    kSorts[words - 1](KeyedRun{s, inputs, search, cores, write, complain, outcome}, keyed, ranks);
  }
  write(images);
  if (o.duplicates) write_duplicates(inputs, duplicates, read, o.format, s, write);
  if (s.dats && o.missing) write_missing(*s.dats, found, dat_writer, write);
  if (outcome.written) outcome.written = out.drain();
  return outcome;
}

}  // namespace disklore
