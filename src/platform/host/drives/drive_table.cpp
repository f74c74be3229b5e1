#include "platform/host/drives/drive_table.h"

namespace disklore {

namespace {

// Names of images in a title: the first three, then how many more.
std::string some_names(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size() && i < 3; ++i) out += (i ? " " : "") + names[i];
  if (names.size() > 3) out += " and " + std::to_string(names.size() - 3) + " more";
  return out;
}

}  // namespace

int DriveTable::index(char drive) {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  return (drive >= 'A' && drive <= 'Z') ? drive - 'A' : -1;
}

void DriveTable::set(char drive, std::vector<std::unique_ptr<DiskSource>> media, bool in_title,
                     bool advance, std::function<void()> new_pass) {
  int i = index(drive);
  if (i < 0) return;
  Slot& s = slots_[static_cast<size_t>(i)];
  s = Slot{};
  s.media = std::move(media);
  s.in_title = in_title;
  s.advance = advance;
  s.new_pass = std::move(new_pass);
}

void DriveTable::set_follow(char drive, bool follow) {
  const int i = index(drive);
  if (i >= 0) slots_[static_cast<size_t>(i)].follow = follow;
}

bool DriveTable::follows(char drive) const {
  const int i = index(drive);
  return i >= 0 && slots_[static_cast<size_t>(i)].follow;
}

void DriveTable::set_checksums(char drive, bool checksums) {
  const int i = index(drive);
  if (i >= 0) slots_[static_cast<size_t>(i)].checksums = checksums;
}

bool DriveTable::checksums(char drive) const {
  const int i = index(drive);
  return i >= 0 && slots_[static_cast<size_t>(i)].checksums;
}

bool DriveTable::has(char drive) const {
  int i = index(drive);
  return i >= 0 && !slots_[static_cast<size_t>(i)].media.empty();
}

DiskSource* DriveTable::current(char drive) {
  int i = index(drive);
  if (i < 0) return nullptr;
  Slot& s = slots_[static_cast<size_t>(i)];
  return s.media.empty() || s.past_end ? nullptr : s.media[s.in_drive].get();
}

bool DriveTable::insert_next(char drive) {
  if (drive == 0) {
    for (char d = 'A'; d <= 'Z'; ++d)
      if (slots_[static_cast<size_t>(d - 'A')].media.size() >= 2) return insert_next(d);
    return false;
  }
  int i = index(drive);
  if (i < 0) return false;
  Slot& s = slots_[static_cast<size_t>(i)];
  // The disk leaving the drive gives back what was kept of it.
  if (!s.past_end && !s.media.empty()) s.media[s.in_drive]->release();
  if (s.past_end && !s.media.empty()) {
    // A new pass: what the last one found is no news of this one.
    s.past_end = false;
    s.in_drive = 0;
    s.not_in_full.clear();
    s.not_disks.clear();
    s.not_there.clear();
  } else if (s.media.size() >= 2) {
    s.in_drive = (s.in_drive + 1) % s.media.size();
  } else {
    return false;
  }
  s.trouble = false;
  s.fitted = false;
  if (s.in_drive == 0 && s.new_pass) s.new_pass();
  return true;
}

bool DriveTable::insert_fitting(char drive, std::string_view label11,
                                const std::function<bool(DiskSource&)>& holds) {
  int i = index(drive);
  if (i < 0) return false;
  Slot& s = slots_[static_cast<size_t>(i)];
  for (size_t k = 0; k < s.media.size(); ++k) {
    DiskSource& m = *s.media[k];
    const bool in_drive = k == s.in_drive && !s.past_end;
    if (m.label() != label11 || !holds(m)) {
      if (!in_drive) m.release();  // looked at, and put back in the box
      continue;
    }
    if (in_drive) return true;  // it is in the drive already
    if (!s.past_end) s.media[s.in_drive]->release();
    s.in_drive = k;
    s.past_end = false;
    s.trouble = false;
    s.fitted = true;
    if (changed_) changed_();
    return true;
  }
  return false;
}

void DriveTable::pass_over(Slot& s, DiskSource& m) {
  if (m.missing())
    s.not_there.push_back(m.file_name());
  else if (!m.is_disk()) {
    const std::string why = m.why_no_disk();
    s.not_disks.push_back(why.empty() ? m.file_name() : m.file_name() + " (" + why + ")");
  }
  m.release();
}

void DriveTable::disk_done(char drive) {
  int i = index(drive);
  if (i < 0) return;
  Slot& s = slots_[static_cast<size_t>(i)];
  if (!s.advance || s.past_end || s.media.empty()) return;
  DiskSource& read = *s.media[s.in_drive];
  if (!read.is_disk())
    pass_over(s, read);
  else if (s.trouble)
    s.not_in_full.push_back(read.file_name());
  read.release();
  s.trouble = false;
  s.fitted = false;
  size_t next = s.in_drive + 1;
  // Images that are no disk, or not there at all, are passed over, and
  // named.
  for (; next < s.media.size() && !s.media[next]->is_disk(); ++next) pass_over(s, *s.media[next]);
  if (next < s.media.size())
    s.in_drive = next;
  else
    s.past_end = true;
  if (changed_) changed_();
}

void DriveTable::not_read_in_full(char drive, const DiskSource* medium) {
  int i = index(drive);
  if (i >= 0 && medium && current(drive) == medium) slots_[static_cast<size_t>(i)].trouble = true;
}

std::string DriveTable::progress(const Slot& s) {
  const std::string of = std::to_string(s.media.size());
  std::string p = s.past_end ? "all " + of + (s.media.size() == 1 ? " image" : " images") + " read"
                             : "image " + std::to_string(s.in_drive + 1) + " of " + of;
  if (!s.not_in_full.empty()) p += "  not read in full: " + some_names(s.not_in_full);
  if (!s.not_disks.empty()) p += "  not a disk: " + some_names(s.not_disks);
  if (!s.not_there.empty()) p += "  not there: " + some_names(s.not_there);
  return p;
}

std::string DriveTable::title(ScreenCharset charset) const {
  std::string t;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.media.empty() || !s.in_title) continue;
    if (!t.empty()) t += "  ";
    t.push_back(static_cast<char>('A' + i));
    t += ": ";
    t += s.past_end ? "empty" : s.media[s.in_drive]->describe();
    if (s.fitted) t += "  put in for the viewer";
    if (s.advance) t += "  " + progress(s);
  }
  // Only the names are host text; the rest is plain ASCII, shown as it is.
  return screen_host_text(t, charset);
}

}  // namespace disklore
