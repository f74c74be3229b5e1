#include "platform/host/drives/host_drives.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "platform/host/disks/short_names.h"
#include "platform/host/drives/archive_source.h"
#include "platform/host/drives/auto_labels.h"
#include "platform/host/drives/described_source.h"
#include "platform/host/drives/drive_map.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/media/kryoflux.h"
#include "platform/host/media/sheet_files.h"

namespace disklore {

namespace {

std::string absolute(const std::string& path, const std::string& cwd) {
  if (!path.empty() && path[0] == '/') return path;
  if (path == ".") return cwd;
  return cwd + (cwd.empty() || cwd.back() == '/' ? "" : "/") + path;
}

bool has_pattern(const std::string& p) {
  return p.find_first_of("*?[") != std::string::npos;
}

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder drive's folder: a folder that is not a flux dump.
bool is_folder_drive(const std::string& p) {
  return is_dir(p) && !media::is_kryoflux_folder(p);
}

bool exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The paths one map word stands for: itself, or when it is a pattern (and
// no file has that very name, such as "Game [1].img") the names it matches,
// sorted bytewise.
std::vector<std::string> expand(const std::string& path) {
  if (!has_pattern(path) || exists(path)) return {path};
  std::vector<std::string> out;
  glob_t g{};
  if (glob(path.c_str(), GLOB_NOSORT, nullptr, &g) == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
  globfree(&g);
  std::sort(out.begin(), out.end());
  return out;
}

// A flux dump's stream file goes by its dump's folder.
std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : media::dump_name(path);
}

using FileId = std::pair<dev_t, ino_t>;

FileId id_of(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? FileId{st.st_dev, st.st_ino} : FileId{0, 0};
}

// The files of a list that a sheet of the same list names (a CUE sheet's
// BINs, a CloneCD image, an Alcohol .mdf): parts of that sheet's disc, not
// images of the list. A sheet is never a part.
std::set<FileId> sheet_parts(const std::vector<std::string>& listed) {
  std::set<FileId> parts, sheets;
  for (const std::string& p : listed) {
    if (is_dir(p)) continue;
    const std::vector<std::string> named = media::files_of_sheet(p);
    if (!named.empty()) sheets.insert(id_of(p));
    for (const std::string& n : named) parts.insert(id_of(n));
  }
  for (const FileId& s : sheets) parts.erase(s);
  parts.erase(FileId{0, 0});
  return parts;
}

struct LineMedia {
  std::vector<std::unique_ptr<DiskSource>> media;
  bool all_folders = true;                  // no image to name in the title
  std::shared_ptr<AutoLabels> auto_labels;  // with "label=auto"
};

// The media of one drive line: every path its words stand for, each with
// the label it answers with.
LineMedia media_of(const DriveLine& d, const HostDrives::Setup& setup,
                   std::shared_ptr<archives::Unpacker>& unpacker, std::vector<MapNotice>& notices) {
  auto notice = [&](const std::string& what) {
    notices.push_back({d.line, setup.map_name + " line " + std::to_string(d.line) + ": " + what});
  };
  // One archive helper for every drive, named once when it is missing.
  if (d.archives && !unpacker) {
    unpacker = std::make_shared<archives::Unpacker>(
        setup.unpacker.empty() ? archives::unpacker_beside_this_program() : setup.unpacker);
    if (access(unpacker->program().c_str(), X_OK) != 0)
      notice("no archive helper " + unpacker->program() +
             ": 7z, RAR, CAB and tar files stay plain files");
  }
  LineMedia out;
  std::vector<std::string> paths;
  std::vector<int> parts;  // the FAT partition of each, or 0 for the whole
  auto add = [&](const std::string& p) {
    const int n = setup.count_partitions && exists(p) && !is_dir(p) ? setup.count_partitions(p) : 0;
    for (int k = n >= 2 ? 1 : 0; k <= (n >= 2 ? n : 0); ++k) {
      paths.push_back(p);
      parts.push_back(k);
    }
  };
  std::vector<std::string> listed;
  std::string last_dump;  // the stream files of one flux dump are one image
  for (const std::string& word : d.paths) {
    std::vector<std::string> found = expand(absolute(word, setup.cwd));
    if (found.empty()) notice("nothing matches " + word);
    for (const std::string& p : found) {
      if (!exists(p))
        notice("no such file or device " + word + " (an empty drive until it is there)");
      std::string dump = is_dir(p) ? std::string() : media::stream_dump_of(p);
      if (!dump.empty() && dump == last_dump) continue;
      last_dump = std::move(dump);
      listed.push_back(p);
    }
  }
  const std::set<FileId> disc_parts = sheet_parts(listed);
  for (const std::string& p : listed) {
    if (disc_parts.count(id_of(p)) != 0) continue;
    out.all_folders = out.all_folders && is_folder_drive(p);
    add(p);
  }
  // The labels made from the file names alone: nothing is opened for them.
  std::vector<std::string> labels;
  if (d.label_from_file || d.label_auto) {
    std::vector<std::string> names;
    for (size_t i = 0; i < paths.size(); ++i) {
      std::string name = file_name_of(paths[i]);
      if (parts[i] != 0) name.append(":").append(std::to_string(parts[i]));
      names.push_back(std::move(name));
    }
    labels = make_file_labels(names);
  }
  if (d.label_auto) {
    std::vector<std::string> padded;
    padded.reserve(labels.size());
    for (const std::string& l : labels) padded.push_back(given_label(l));
    out.auto_labels = std::make_shared<AutoLabels>(std::move(padded));
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    const int k = parts[i];
    ImageOpener open = setup.open_image;
    if (k != 0)
      open = [open_partition = setup.open_partition, k](const std::string& p) {
        return open_partition(p, k);
      };
    std::unique_ptr<DiskSource> m;
    if (d.label_auto)
      m = std::make_unique<PathSource>(paths[i], open, AutoLabel{out.auto_labels, i}, k);
    else if (d.label_from_file)
      m = std::make_unique<PathSource>(paths[i], labels[i], open, LabelRule::kFixed, k);
    else
      m = std::make_unique<PathSource>(paths[i], d.label, open, LabelRule::kOwn, k);
    // Archives' members as files, then the disk's own words as comments, on
    // top of all else it gives.
    if (d.archives) m = std::make_unique<ArchiveSource>(std::move(m), d.descriptions, unpacker);
    m = describe_source(std::move(m), {d.descriptions, d.longnames});
    out.media.push_back(std::move(m));
  }
  return out;
}

}  // namespace

std::unique_ptr<HostDrives> HostDrives::build(const Setup& setup, Clock& clock, Console& console) {
  DriveMap map = parse_drive_map(setup.map_text, setup.home, setup.map_name);
  PrinterSink printer{PrinterSink::Kind::kFile, absolute("PRN.TXT", setup.cwd)};
  bool use_map_printer = map.printer.has_value();
  std::vector<MapNotice> notices = std::move(map.diagnostics);
  if (map.printer && map.printer->command && !setup.map_is_own) {
    notices.push_back(
        {map.printer->line, setup.map_name + " line " + std::to_string(map.printer->line) +
                                ": a printer command is taken only from a map of your own that "
                                "no one else may change; listings go to " +
                                printer.target});
    use_map_printer = false;
  }
  if (use_map_printer) {
    const PrinterLine& line = *map.printer;
    printer.kind = line.command ? PrinterSink::Kind::kCommand : PrinterSink::Kind::kFile;
    printer.target = line.command ? line.target : absolute(line.target, setup.cwd);
  }
  auto host = std::make_unique<HostDrives>(clock, console, std::move(printer));

  std::shared_ptr<archives::Unpacker> unpacker;
  for (const DriveLine& d : map.drives) {
    LineMedia m = media_of(d, setup, unpacker, notices);
    std::function<void()> new_pass;
    if (m.auto_labels) new_pass = [labels = m.auto_labels] { labels->new_pass(); };
    host->table_.set(d.drive, std::move(m.media), !m.all_folders, d.advance, std::move(new_pass));
    host->table_.set_follow(d.drive, d.follow);
    host->table_.set_checksums(d.drive, d.checksums);
  }
  // The parser's notices and those of the paths, each line's in the order
  // they were found, all in the order of the lines.
  std::stable_sort(notices.begin(), notices.end(),
                   [](const MapNotice& a, const MapNotice& b) { return a.line < b.line; });
  for (MapNotice& n : notices) host->diagnostics_.push_back(std::move(n.text));

  auto give = [&](char drive, const std::string& path, bool in_title) {
    if (host->table_.has(drive)) return;
    std::vector<std::unique_ptr<DiskSource>> media;
    media.push_back(std::make_unique<PathSource>(path, std::nullopt, setup.open_image));
    host->table_.set(drive, std::move(media), in_title);
  };
  // A drive the map names but whose pattern found nothing stays empty:
  // only letters the map leaves out get a default.
  bool named_c = false, named_a = false;
  for (const DriveLine& d : map.drives) {
    named_c = named_c || d.drive == 'C';
    named_a = named_a || d.drive == 'A';
  }
  if (!named_c) give('C', setup.cwd, false);
  if (!named_a && setup.has_floppy) give('A', "/dev/fd0", true);
  return host;
}

}  // namespace disklore
