#pragma once
// What is in each drive: for every letter a swap list of media (one medium
// for most drives), the first of them in the drive at start-up. Inserting
// the next one moves along the list and wraps round at its end.
//
// A swap list that advances by itself (the drive map's "advance") puts the
// next medium in the drive each time the program has read a disk from it
// (disk_done), so that adding disks again and again catalogues the whole
// list in order. Images that are no disk at all are passed over on the
// way. After the last one the drive is empty: the list does not wrap round
// by itself (inserting the next medium by hand starts it again from the
// first, its notes of the pass before cleared). The title tells how far
// the list has come ("image 37 of 300", "all 300 images read") and names
// the images that were not read in full (a search of them said so), were
// no disk, or were not there.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/disks/disk_source.h"
#include "platform/screen_text.h"

namespace disklore {

class DriveTable {
 public:
  // Puts `media` behind `drive` ('A'..'Z'), replacing what was there; the
  // first is in the drive. `in_title` drives are named in title();
  // `advance`: the list advances by itself (see above). `new_pass` is
  // called whenever inserting the next medium puts the first one back in
  // the drive: the list begins a new pass.
  void set(char drive, std::vector<std::unique_ptr<DiskSource>> media, bool in_title,
           bool advance = false, std::function<void()> new_pass = {});
  bool has(char drive) const;
  // Whether a disk re-read from `drive` passes its comments on to files
  // moved within it (the drive map's "follow"); off until set.
  void set_follow(char drive, bool follow);
  bool follows(char drive) const;
  // Whether the disks of `drive` are read for their checksums (the drive
  // map's "checksums"); off until set.
  void set_checksums(char drive, bool checksums);
  bool checksums(char drive) const;

  // The medium now in `drive`; null for a letter with nothing behind it, and
  // for an advancing list past its last medium.
  DiskSource* current(char drive);

  // Puts the next medium of the swap list into `drive`; false (nothing
  // changed) when the drive has fewer than two. With 0: the first drive,
  // from A:, that has two or more. An advancing list past its end starts
  // again from its first medium.
  bool insert_next(char drive = 0);

  // Puts into `drive` the first medium of its list whose label is
  // `label11` and for which `holds` is true; false (nothing changed) when
  // none is. The title says that the medium was put in (see title()).
  bool insert_fitting(char drive, std::string_view label11,
                      const std::function<bool(DiskSource&)>& holds);

  // The program has read a disk from `drive`: an advancing list moves on.
  void disk_done(char drive);
  // A search of `medium`, in `drive`, could not read all it was asked for.
  void not_read_in_full(char drive, const DiskSource* medium);
  // Called whenever disk_done changed what the title shows.
  void when_changed(std::function<void()> changed) { changed_ = std::move(changed); }

  // Which medium is in which drive, for the window title:
  // "A: DISK1.IMG  B: fd0" (the media's own descriptions, two blanks
  // between drives); empty when no drive is to be named. An advancing list
  // adds its progress and the images it could not read; a medium put in by
  // insert_fitting is "put in for the viewer" until the list moves again.
  // Names are host text, shown as the screen shows such text for
  // `charset`: a control byte in a file name is its glyph, never a command.
  std::string title(ScreenCharset charset = ScreenCharset::kUtf8) const;

 private:
  struct Slot {
    std::vector<std::unique_ptr<DiskSource>> media;
    size_t in_drive = 0;
    bool in_title = false;
    bool advance = false;
    bool follow = false;
    bool checksums = false;
    bool past_end = false;  // an advancing list after its last medium
    bool trouble = false;   // the medium in the drive was not read in full
    bool fitted = false;    // the medium in the drive was put in by insert_fitting
    std::function<void()> new_pass;
    std::vector<std::string> not_in_full, not_disks, not_there;  // images so far, by name
  };
  // Notes the medium `m` of an advancing list as passed over.
  static void pass_over(Slot& s, DiskSource& m);
  static int index(char drive);
  static std::string progress(const Slot& s);
  std::array<Slot, 26> slots_;
  std::function<void()> changed_;
};

}  // namespace disklore
