#include "platform/drives/drive_table.h"

namespace disklore {

int DriveTable::index(char drive) {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  return (drive >= 'A' && drive <= 'Z') ? drive - 'A' : -1;
}

void DriveTable::set(char drive, std::vector<std::unique_ptr<DiskSource>> media, bool in_title) {
  int i = index(drive);
  if (i < 0) return;
  Slot& s = slots_[static_cast<size_t>(i)];
  s.media = std::move(media);
  s.in_drive = 0;
  s.in_title = in_title;
}

bool DriveTable::has(char drive) const {
  int i = index(drive);
  return i >= 0 && !slots_[static_cast<size_t>(i)].media.empty();
}

DiskSource* DriveTable::current(char drive) {
  int i = index(drive);
  if (i < 0) return nullptr;
  Slot& s = slots_[static_cast<size_t>(i)];
  return s.media.empty() ? nullptr : s.media[s.in_drive].get();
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
  if (s.media.size() < 2) return false;
  s.in_drive = (s.in_drive + 1) % s.media.size();
  return true;
}

std::string DriveTable::title() const {
  std::string t;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.media.empty() || !s.in_title) continue;
    if (!t.empty()) t += "  ";
    t.push_back(static_cast<char>('A' + i));
    t += ": ";
    t += s.media[s.in_drive]->describe();
  }
  return t;
}

}  // namespace disklore
