#include "patterns/wildmatch.h"
#include "platform/clock.h"
#include "reports/selection.h"

namespace disklore {

namespace {

const char* text_of(const Text& t) {
  return t ? t->c_str() : nullptr;
}
const char* text_of(const Line& t) {
  return t ? t->c_str() : nullptr;
}

void decode_stamp(const FileRec& f, FileStamp& stamp) {
  stamp.day = static_cast<uint16_t>(date_day(f.date));
  stamp.month = static_cast<uint16_t>(date_month(f.date));
  stamp.year = static_cast<uint16_t>(date_year(f.date) % 100);
  stamp.hours = static_cast<uint16_t>(time_hours(f.time));
  stamp.minutes = static_cast<uint16_t>(time_minutes(f.time));
  stamp.seconds = static_cast<uint16_t>(time_seconds(f.time));  // DOS counts in twos
}

// The file's subdirectory path ("Root" for a root directory) and its
// disk's 11-character name; none for a number outside the tables, which
// then matches no pattern.
const char* subdir_of(const Database& db, const FileRec& f) {
  return f.subdir < db.ns ? text_of(db.dirnames[f.subdir]) : nullptr;
}
const char* disk_name_of(const Database& db, const FileRec& f) {
  return f.disk < db.nv && db.disktab[f.disk] ? db.disk(f.disk).name.data() : nullptr;
}

bool is_exception(const Settings& settings, const FileRec& f) {
  for (const ExceptionEntry& e : settings.exceptions)
    if (wildmatch(e.name.c_str(), f.name.data()) && wildmatch(e.ext.c_str(), f.ext.data()))
      return true;
  return false;
}

}  // namespace

Verdict skipfile(const Database& db, const Settings& settings, const SelCrit& sel, uint16_t file,
                 FileStamp& stamp) {
  return skiprecord(db, settings, sel, sel.on, db.file(file), stamp);
}

Verdict skiprecord(const Database& db, const Settings& settings, const SelCrit& sel,
                   const SelSwitches& on, const FileRec& f, FileStamp& stamp) {
  decode_stamp(f, stamp);
  if (on[SelOption::kName] &&
      !(wildmatch(sel.name.c_str(), f.name.data()) && wildmatch(sel.ext.c_str(), f.ext.data())))
    return Verdict::kSkipped;
  if (on[SelOption::kSubdir] && !wildmatch(text_of(sel.subdir), subdir_of(db, f)))
    return Verdict::kSkipped;
  if (on[SelOption::kDisk] && !wildmatch(text_of(sel.disk), disk_name_of(db, f)))
    return Verdict::kSkipped;
  if (on[SelOption::kCategory] && !wildmatch(text_of(sel.category), text_of(f.category)))
    return Verdict::kSkipped;
  if (on[SelOption::kDates] && !(sel.earliest <= f.date && f.date <= sel.latest))
    return Verdict::kSkipped;
  if (on[SelOption::kSizes] && !(sel.minsize <= f.size && f.size <= sel.maxsize))
    return Verdict::kSkipped;
  if (on[SelOption::kComment] && (sel.comment == 'Y') != static_cast<bool>(f.comment))
    return Verdict::kSkipped;
  if (on[SelOption::kExceptions] && is_exception(settings, f)) return Verdict::kSkipped;
  return Verdict::kSelected;
}

}  // namespace disklore
