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

#include <sys/stat.h>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace disklore {

struct FolderEntry {
  std::string host;        // the host name
  std::string short_name;  // its 8.3 name
  bool is_dir = false;
  DirEntry dos;  // name, attributes, date, time and size; only from read_folder(.., kStat)
};

enum class FolderRead { kNames, kStat };

// The entries of the host directory `host_dir`; with kStat every entry's
// attributes, date, time and size too.
std::vector<FolderEntry> read_folder(const std::string& host_dir, FolderRead what);

// The attributes, date, time and size of a host file or directory as a DOS
// directory entry gives them (the name is left empty).
DirEntry dos_entry(std::string_view host_name, const struct stat& st);

// A modification time as DOS packed date and time in local time, held to
// the range a packed date holds: before 1980 as 1 January 1980 00:00:00,
// after 2107 as 31 December 2107 23:59:58.
void pack_host_time(time_t t, uint16_t& date, uint16_t& time);

enum class LastPart { kMustExist, kMayBeNew };

// The host path behind `dos_path` ("\\GAMES\\OLD\\X.TXT", "/" also
// separating) on a folder drive whose root is `root`. Each part is found
// among the entries by its 8.3 name, else by its host name, exactly, else
// whatever its case; "." stays, ".." goes up (none above the root).
// Every part but the last must be an existing directory; the last one,
// with kMayBeNew, is taken as typed when nothing matches. None when the
// path cannot be resolved. `is_dir`, when given, tells whether the result
// is an existing directory.
std::optional<std::string> resolve_folder_path(const std::string& root, std::string_view dos_path,
                                               LastPart last, bool* is_dir = nullptr);

}  // namespace disklore
