#pragma once
// What is in each drive: for every letter a swap list of media (one medium
// for most drives), the first of them in the drive at start-up. Inserting
// the next one moves along the list and wraps round at its end.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/disk_source.h"

namespace disklore {

class DriveTable {
 public:
  // Puts `media` behind `drive` ('A'..'Z'), replacing what was there; the
  // first is in the drive. `in_title` drives are named in title().
  void set(char drive, std::vector<std::unique_ptr<DiskSource>> media, bool in_title);
  bool has(char drive) const;

  // The medium now in `drive`; null for a letter with nothing behind it.
  DiskSource* current(char drive);

  // Puts the next medium of the swap list into `drive`; false (nothing
  // changed) when the drive has fewer than two. With 0: the first drive,
  // from A:, that has two or more.
  bool insert_next(char drive = 0);

  // Which medium is in which drive, for the window title:
  // "A: DISK1.IMG  B: fd0" (the media's own descriptions, two blanks
  // between drives); empty when no drive is to be named.
  std::string title() const;

 private:
  struct Slot {
    std::vector<std::unique_ptr<DiskSource>> media;
    size_t in_drive = 0;
    bool in_title = false;
  };
  static int index(char drive);
  std::array<Slot, 26> slots_;
};

}  // namespace disklore
