#include "platform/host/drives/folder_scan.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/clock.h"

namespace disklore {

// The DOS directory entry of a host file: attributes, packed date and
// time, size.
void pack_host_time(time_t t, uint16_t& date, uint16_t& time) {
  struct tm tm {};
  int year = 0;
  if (localtime_r(&t, &tm) != nullptr)
    year = tm.tm_year + 1900;
  else
    year = t < 0 ? 0 : 9999;
  if (year < 1980) {
    date = pack_date(1980, 1, 1);
    time = 0;
  } else if (year > 2107) {
    date = pack_date(2107, 12, 31);
    time = pack_time(23, 59, 58);
  } else {
    date = pack_date(static_cast<uint16_t>(year), static_cast<unsigned>(tm.tm_mon + 1),
                     static_cast<unsigned>(tm.tm_mday));
    // A leap second (60) is held at the last even second a packed time holds.
    unsigned sec = static_cast<unsigned>(std::min(tm.tm_sec, 59));
    time = pack_time(static_cast<unsigned>(tm.tm_hour), static_cast<unsigned>(tm.tm_min), sec);
  }
}

DirEntry dos_entry(std::string_view host_name, const struct stat& st, PackedTimeMemo* memo) {
  DirEntry e;
  bool dir = S_ISDIR(st.st_mode);
  e.attr = dir ? attr::kDirectory : attr::kArchive;
  if (!host_name.empty() && host_name[0] == '.') e.attr |= attr::kHidden;
  // The owner's write bit, not access(): as root every file would be
  // writable to access().
  if (!(st.st_mode & S_IWUSR)) e.attr |= attr::kReadOnly;
  if (memo && memo->valid && memo->t == st.st_mtime) {
    e.date = memo->date;
    e.time = memo->time;
  } else {
    pack_host_time(st.st_mtime, e.date, e.time);
    if (memo) *memo = PackedTimeMemo{true, st.st_mtime, e.date, e.time};
  }
  if (!dir)
    e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu
                                     : static_cast<uint32_t>(st.st_size < 0 ? 0 : st.st_size);
  return e;
}

}  // namespace disklore
