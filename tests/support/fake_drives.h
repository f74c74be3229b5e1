#pragma once
// In-memory drives for tests: each drive letter holds a list of disks, one
// of them in the drive; "<f12>" in the key script swaps in the next one, as
// the real console does with a swap list. A disk is a tree of entries with a
// label, space figures and switches that make label writes fail.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/context.h"
#include "indexing/scan.h"
#include "support/scripted_console.h"
#include "support/test_platform.h"

namespace disklore::test {

struct FakeEntry {
  std::string name;  // NAME.EXT as DOS shows it
  uint8_t attr = attr::kArchive;
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;
  std::vector<FakeEntry> children;  // of a directory, without "." and ".."
  // What a search of this directory says of it: a directory that cannot be
  // reached gives no entries, a cut one gives its children.
  Reach reach = Reach::kWhole;
  std::string comment;  // what the disk says of the file (DirEntry::comment)
};

struct FakeDisk {
  std::optional<std::string> label;  // the 11-character field
  std::vector<FakeEntry> root;
  std::optional<FreeSpace> space = FreeSpace{1, 100, 512, 713};
  bool refuse_label_writes = false;

  // A disk labelled `name` (blank-padded to 11), or without a label.
  static FakeDisk labelled(std::string_view name);
  static FakeDisk unlabelled() { return FakeDisk{}; }

  // Adds a file at a DOS path ("\\GAMES\\PAC.EXE"), creating the
  // directories on the way; returns the disk for chaining.
  FakeDisk& file(std::string_view path, uint32_t size = 100, uint8_t attribute = attr::kArchive,
                 uint16_t date = 0x5A21, uint16_t time = 0x6000);
  // Adds a directory (and its parents).
  FakeDisk& dir(std::string_view path, uint8_t attribute = attr::kDirectory);
  // Makes the search of the directory at a DOS path (made where missing)
  // answer `why`, as a damaged disk would.
  FakeDisk& damaged(std::string_view path, Reach why);
  // Removes the entry at a DOS path; false when there is none.
  bool remove(std::string_view path);
  // The directory at a DOS path ("\\" or "\\A\\B"); null when missing.
  std::vector<FakeEntry>* folder(std::string_view path);
};

class FakeDrives : public Drives {
 public:
  // Puts one disk in the drive, or a list of which the first is in it.
  void insert(char drive, FakeDisk disk) { slots_[drive] = Slot{{std::move(disk)}, 0}; }
  void load(char drive, std::vector<FakeDisk> disks) { slots_[drive] = Slot{std::move(disks), 0}; }
  void eject(char drive) { slots_.erase(drive); }
  // The next disk of the drive's list, wrapping round.
  void swap(char drive);
  // The disk in the drive; null when the drive is empty.
  FakeDisk* disk(char drive);

  // Every find-first spec in the order asked, for tests of the walk.
  std::vector<std::string> searches;

  std::unique_ptr<DirSearch> find_first(std::string_view spec, uint8_t attribute) override;
  std::optional<std::string> read_label(char drive) override;
  bool create_label(char drive, std::string_view name11) override;
  bool rename_label(char drive, std::string_view old11, std::string_view new11) override;
  std::optional<FreeSpace> free_space(char drive) override;
  // The drive map's "follow", for the drives in `following`.
  bool follows_moves(char drive) override { return following.find(drive) != std::string::npos; }
  std::string following;
  // The drive map's "checksums", for the drives in `checksumming`: a
  // file's checksums are made up from its path, its size and `sum_seed`
  // (a file of another size than asked has none), the disk's one image
  // "FAKE.IMG" from `sum_seed`; every path asked for is kept in
  // `checksummed`.
  bool reads_checksums(char drive) override {
    return checksumming.find(drive) != std::string::npos;
  }
  DiskChecksums disk_checksums(char drive, const std::vector<std::string>& paths,
                               const std::vector<uint64_t>& sizes) override;
  std::string checksumming;
  uint32_t sum_seed = 1;
  std::vector<std::string> checksummed;

 private:
  struct Slot {
    std::vector<FakeDisk> disks;
    size_t current = 0;
  };
  std::map<char, Slot> slots_;
};

// A scripted console on which F12 swaps the disk in one drive and is never
// seen by the program.
class SwapConsole : public ScriptedConsole {
 public:
  SwapConsole(FakeBreak& breaks, FakeDrives& drives, char drive = 'A')
      : ScriptedConsole(breaks), drives_(drives), drive_(drive) {}

 protected:
  Key next_key() override;

 private:
  FakeDrives& drives_;
  char drive_;
};

// The test platform with fake drives behind it and F12 swapping drive A.
struct DiskPlatform {
  explicit DiskPlatform(std::string_view keys = "")
      : console(breaks, drives),
        platform{console, drives, no_files, clock, core, process, breaks},
        ctx(platform),
        scan(ctx) {
    console.feed(keys);
  }

  FakeBreak breaks;
  FakeDrives drives;
  SwapConsole console;
  NoFiles no_files;
  FixedClock clock;
  CoreMeter core;
  FakeProcess process;
  Platform platform;
  Context ctx;
  Scan scan;  // for tests of the walk itself; diskadd makes its own

  const std::string& out() const { return console.output(); }
  void make_tables(uint16_t maxfiles = 3000, uint16_t maxdisks = 300, uint16_t maxsubdirs = 600);
};

}  // namespace disklore::test
