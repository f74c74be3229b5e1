#include "find/find_run.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "database/arena.h"
#include "export/export_options.h"
#include "find/find_backups.h"
#include "find/find_duplicates.h"
#include "find/find_format.h"
#include "find/find_sort.h"
#include "patterns/wildmatch.h"
#include "platform/cp437.h"
#include "reports/selection.h"
#include "storage/catalogue_file.h"
#include "storage/read_database.h"
#include "storage/record_codec.h"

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
  FileStamp stamp;
};

// The find's side of the scan of one catalogue: each file is tested by its
// fixed part first, and only a file that passes has its texts read; a
// record, texts and all, is built for a hit alone. The disks and paths go
// into the database of the hits.
class HitScan : public FileVisitor {
 public:
  HitScan(const FindSetup& s, CoreMeter& core, Database& db)
      : s_(s), core_(core), db_(db), fixed_on_(s.options.sel.on), arena_(core) {
    // The criteria on the texts wait until the texts are read.
    fixed_on_[SelOption::kCategory] = false;
    fixed_on_[SelOption::kComment] = false;
    // No exception to make when the list is empty.
    if (s.settings.exceptions.empty()) fixed_on_[SelOption::kExceptions] = false;
    for (SelOption opt : kSelOptions) any_fixed_ = any_fixed_ || fixed_on_[opt];
  }

  void begin_files(LoadedTables& t, uint16_t nf) override {
    db_.nv = static_cast<uint16_t>(t.disks.size());
    db_.ns = static_cast<uint16_t>(t.paths.size());
    db_.disktab = std::move(t.disks);
    db_.dirnames = std::move(t.paths);
    db_.dirdisk = std::move(t.dirdisk);
    db_.table_charge = std::move(t.charge);
    db_.filetab.clear();
    db_.filetab.reserve(std::min<size_t>(nf, 64));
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
    if (!fixed_on_[SelOption::kName]) return {};
    const std::string& pattern = s_.options.sel.name;
    return std::string_view(pattern).substr(0, std::min(pattern.find_first_of("*?"), size_t{8}));
  }

  bool wants(uint16_t /*index*/, const FileRec& fixed) override {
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

  bool take(uint16_t /*index*/, const FileRec& fixed, const FileTexts& texts) override {
    const FindOptions& o = s_.options;
    if (!o.words.empty() && !words_found(o.words, texts)) return true;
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
    if (texts.has_comment && !(f.comment = make_text_in(arena_.get(), core_, texts.comment)))
      return false;
    if (texts.has_category && !(f.category = make_text_in(arena_.get(), core_, texts.category)))
      return false;
    db_.filetab.push_back(std::move(rec));
    Hit hit{static_cast<uint16_t>(db_.filetab.size() - 1), {}};
    if (skipfile(db_, s_.settings, o.sel, hit.file, hit.stamp) == Verdict::kSkipped) {
      db_.filetab.pop_back();
      return true;
    }
    hits.push_back(hit);
    return true;
  }

  std::vector<Hit> hits;  // their numbers among the database's files

 private:
  const FindSetup& s_;
  CoreMeter& core_;
  Database& db_;
  SelSwitches fixed_on_;
  bool any_fixed_ = false;  // any criterion on the fixed part
  // The hits' records and texts, carved one after another as a load's are.
  Arena::Handle arena_;
};

// What one worker made of one input.
struct Searched {
  std::string text;                // the hits, as written (no sort, no duplicates)
  std::string complaint;           // why it could not be read; empty when it was
  std::unique_ptr<Database> kept;  // the catalogue, while its hits wait for the sort
  std::vector<uint16_t> hits;
  std::vector<FileStamp> stamps;
  CatalogueCopies copies;  // the selected files, for the duplicates
  bool catalogue = false;  // read in full as a catalogue
};

class Search {
 public:
  Search(const FindSetup& s, const std::vector<FindInput>& inputs) : s_(s), inputs_(inputs) {}

  // Reads input `i` with the worker's own meter and writer.
  Searched one(size_t i, CoreMeter& core, HitWriter& writer) const;

 private:
  const FindSetup& s_;
  const std::vector<FindInput>& inputs_;
};

Searched Search::one(size_t i, CoreMeter& core, HitWriter& writer) const {
  Searched r;
  const FindInput& in = inputs_[i];
  std::string why;
  std::unique_ptr<Stream> file = s_.files.open(in.path, &why);
  if (!file) {
    r.complaint = "cannot read " + in.path + ": " + why;
    return r;
  }
  auto db = std::make_unique<Database>();
  HitScan scan(s_, core, *db);
  LoadResult loaded;
  {
    Reader reader(*file);
    // A file met in a folder is a catalogue by its first bytes (the one
    // test of catalogue_file.h); any other (an empty one too) is passed
    // over.
    if (!in.named && !starts_as_catalogue(reader.buffered())) return r;
    loaded = scan_database(reader, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core, scan);
  }
  file->close();
  if (loaded.outcome == LoadOutcome::kNotDatabase && !in.named) return r;
  if (loaded.outcome != LoadOutcome::kComplete) {
    r.complaint = load_failure(loaded, in.path);
    return r;
  }
  r.catalogue = true;
  scan.end_files();
  const FindOptions& o = s_.options;
  const bool sorting = sorted(o) && !o.duplicates;
  writer.catalogue(in.path, *db);
  for (const Hit& h : scan.hits) {
    if (o.duplicates) {
      r.copies.add(*db, h.file);
    } else if (sorting) {
      r.hits.push_back(h.file);
      r.stamps.push_back(h.stamp);
    } else {
      writer.hit(r.text, h.file, h.stamp);
    }
  }
  if (o.duplicates) r.copies.keep_places(*db);
  if (!r.hits.empty()) r.kept = std::move(db);
  return r;
}

// The inputs shared among the workers: each takes the next one not yet
// taken, no further than `window` inputs ahead of the writing, so that
// only so many catalogues' hits wait at any time.
class Queue {
 public:
  Queue(size_t n, size_t window) : results_(n), done_(n, false), window_(window) {}

  std::optional<size_t> take() {
    std::unique_lock lock(m_);
    room_.wait(lock, [&] { return next_ >= results_.size() || next_ < written_ + window_; });
    if (next_ >= results_.size()) return std::nullopt;
    return next_++;
  }
  void put(size_t i, Searched r) {
    std::lock_guard lock(m_);
    results_[i] = std::move(r);
    done_[i] = true;
    ready_.notify_all();
  }
  // The result of input i, once it is there; the window moves on past it.
  Searched get(size_t i) {
    std::unique_lock lock(m_);
    ready_.wait(lock, [&] { return done_[i]; });
    Searched r = std::move(results_[i]);
    written_ = i + 1;
    room_.notify_all();
    return r;
  }

 private:
  std::mutex m_;
  std::condition_variable ready_, room_;
  std::vector<Searched> results_;
  std::vector<bool> done_;
  size_t window_, next_ = 0, written_ = 0;
};

// Writes the duplicates report of the inputs' copies, backups beside their own
// catalogues left out.
void write_duplicates(const std::vector<FindInput>& inputs, std::vector<CatalogueCopies> copies,
                      const std::vector<bool>& read, FindFormat format, const FindSetup& s,
                      const std::function<void(const std::string&)>& write) {
  std::vector<std::string> paths;
  paths.reserve(inputs.size());
  for (const FindInput& in : inputs) paths.push_back(in.path);
  const std::vector<bool> left_out = backups_beside_catalogues(paths, read);
  Duplicates duplicates;
  size_t total = 0;
  for (size_t i = 0; i < copies.size(); ++i)
    if (!left_out[i]) total += copies[i].copies.size();
  duplicates.reserve(total);
  for (size_t i = 0; i < copies.size(); ++i)
    if (!left_out[i]) duplicates.add(paths[i], std::move(copies[i]));
  duplicates.report(format, s.shown, s.charset, write);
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
  Queue queue(inputs.size(), size_t{2} * threads);
  // One meter for each worker, alive until the kept catalogues are gone.
  std::vector<std::unique_ptr<CoreMeter>> cores;
  for (unsigned t = 0; t < threads; ++t) cores.push_back(std::make_unique<CoreMeter>());
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      HitWriter writer(o.format, s.shown, s.charset);
      while (std::optional<size_t> i = queue.take())
        queue.put(*i, search.one(*i, *cores[t], writer));
    });

  auto write = [&](const std::string& text) {
    if (outcome.written && !text.empty()) outcome.written = out.write(text.data(), text.size());
  };
  if (!o.duplicates) write(find_header(o.format));
  std::vector<std::unique_ptr<Database>> kept;
  std::vector<FoundFile> hits;
  // The duplicates wait for every input: a backup is left out once its own
  // catalogue is known to be among them.
  std::vector<CatalogueCopies> copies;
  std::vector<bool> read;
  for (size_t i = 0; i < inputs.size(); ++i) {
    Searched r = queue.get(i);
    if (!r.complaint.empty()) {
      complain(r.complaint);
      outcome.inputs_read = false;
    }
    if (o.duplicates) {
      copies.push_back(std::move(r.copies));
      read.push_back(r.catalogue);
    } else if (sorting) {
      for (size_t k = 0; k < r.hits.size(); ++k)
        hits.push_back(FoundFile{r.kept.get(), &r.kept->file(r.hits[k]), static_cast<uint32_t>(i),
                                 r.hits[k], r.stamps[k]});
      if (r.kept) kept.push_back(std::move(r.kept));
    } else {
      write(r.text);
    }
  }
  for (std::thread& w : workers) w.join();

  if (sorting) {
    sort_found(hits, o.sort);
    // Sorted hits go from catalogue to catalogue: no fields kept for any.
    HitWriter writer(o.format, s.shown, s.charset);
    std::string text;
    const Database* current = nullptr;
    for (const FoundFile& h : hits) {
      if (h.db != current) {
        writer.catalogue(inputs[h.catalogue].path, *h.db, false);
        current = h.db;
      }
      writer.hit(text, h.index, h.stamp);
      if (text.size() >= kStreamBuffer) {
        write(text);
        text.clear();
      }
    }
    write(text);
  }
  if (o.duplicates) write_duplicates(inputs, std::move(copies), read, o.format, s, write);
  if (outcome.written) outcome.written = out.drain();
  return outcome;
}

}  // namespace disklore
