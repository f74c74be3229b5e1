#pragma once
// Reading one host directory as a folder drive shows it, and finding the
// host path behind a DOS path on such a drive.
//
// A directory lists its regular files and its subdirectories, sorted
// bytewise by host name, each with its 8.3 name (short_names.h). Symbolic
// links to files stand for those files; symbolic links to directories,
// dangling links and special files (devices, pipes, sockets) are left out,
// so a walk never loops, never leaves the folder and never opens a pipe.
// A directory that cannot be read has no entries.
//
// The names of a directory (and their 8.3 forms) are kept once read, and
// used again while the directory is unchanged: same inode, modification
// and change time. A directory changed within two seconds before it was
// read is read again every time, since a change in the same clock tick
// would leave its times as they were. Directories on the way to the one
// listed are looked at again only when their last look is more than 50 ms
// old, so that a walk does not stat every ancestor of every directory; the
// directory listed itself is always looked at afresh, and so is every
// entry in it, except that the same directory listed again within 50 ms
// and unchanged gives the same entries (the scan searches each directory
// twice, for files and for subdirectories, one right after the other).
// forget() drops what is kept (the drive does so before the program
// writes, renames or removes a file on it).

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/drives.h"

namespace disklore {

struct FolderEntry {
  std::string host;        // the host name
  std::string short_name;  // its 8.3 name
  bool is_dir = false;
};

// The last modification time packed, kept by a listing: files copied
// together share their time, and the local-time conversion is the dearest
// step of an entry.
struct PackedTimeMemo {
  bool valid = false;
  time_t t = 0;
  uint16_t date = 0, time = 0;
};

// The attributes, date, time and size of a host file or directory as a DOS
// directory entry gives them (the name is left empty).
DirEntry dos_entry(std::string_view host_name, const struct stat& st,
                   PackedTimeMemo* memo = nullptr);

// A modification time as DOS packed date and time in local time, held to
// the range a packed date holds: before 1980 as 1 January 1980 00:00:00,
// after 2107 as 31 December 2107 23:59:58.
void pack_host_time(time_t t, uint16_t& date, uint16_t& time);

enum class LastPart { kMustExist, kMayBeNew };

class FolderTree {
 public:
  using ClockRead = struct timespec (*)(clockid_t);
  static struct timespec system_clock(clockid_t id);

  // `clock` reads CLOCK_REALTIME and CLOCK_MONOTONIC (tests move them on).
  explicit FolderTree(std::string root, ClockRead clock = system_clock)
      : root_(std::move(root)), clock_(clock) {}
  const std::string& root() const { return root_; }

  // The host path behind `dos_path` ("\\GAMES\\OLD\\X.TXT", "/" also
  // separating). Each part is found among the entries by its 8.3 name, else
  // by its host name, exactly, else whatever its case; "." stays, ".." goes
  // up (none above the root). Every part but the last must be an existing
  // directory; the last one, with kMayBeNew, is taken as typed when nothing
  // matches. None when the path cannot be resolved. `is_dir`, when given,
  // tells whether the result is an existing directory; `parent`, when
  // given, receives the status of the directory that holds the result when
  // it was looked at on the way (else it is left alone, st_nlink 0).
  std::optional<std::string> resolve(std::string_view dos_path, LastPart last,
                                     bool* is_dir = nullptr, struct stat* parent = nullptr);

  // The entries of the host directory `host_dir` as DOS directory entries
  // (8.3 names, attributes, dates, sizes), in listing order; `self`, when
  // given, receives the status of the directory itself (st_nlink 0 when it
  // could not be opened).
  std::vector<DirEntry> entries(const std::string& host_dir, struct stat* self = nullptr);

  void forget() {
    cache_.clear();
    last_ = LastListing{};
  }
  // How many directories' names are kept.
  size_t kept() const { return cache_.size(); }

 private:
  using Names = std::shared_ptr<const std::vector<FolderEntry>>;
  struct Snapshot {
    struct stat st;        // as last looked at
    struct timespec seen;  // when, on the monotonic clock
    Names names;
  };
  // The names of the directory open as `dir` (whose status is `st`).
  Names names_of(const std::string& host_dir, DIR* dir, const struct stat& st);
  // The names of `host_dir`, opening it only when they must be read; its
  // status in `st`.
  Names names_at(const std::string& host_dir, struct stat& st);

  struct LastListing {
    std::string host_dir;
    struct stat st {};
    struct timespec seen {};
    std::vector<DirEntry> entries;
  };

  std::string root_;
  ClockRead clock_;
  LastListing last_;
  std::unordered_map<std::string, Snapshot> cache_;
};

}  // namespace disklore
