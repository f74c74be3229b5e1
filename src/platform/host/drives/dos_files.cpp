#include "platform/host/drives/dos_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "platform/dos_chars.h"
#include "platform/host/drives/host_streams.h"
#include "platform/host/drives/typed_names.h"

namespace disklore {

namespace {

struct HostFile {
  char drive;
  std::string path;
};

// The host file behind a typed file name on a folder drive; none for a
// device, an image drive, an empty drive or a name that names nothing.
std::optional<HostFile> host_file(DriveTable& drives, std::string_view name, char logged) {
  std::optional<TypedName> t = parse_typed_name(name, logged);
  if (!t || t->device != Device::kNone) return std::nullopt;
  DiskSource* medium = drives.current(t->drive);
  if (!medium) return std::nullopt;
  std::optional<std::string> host = medium->host_path(t->path);
  if (!host) return std::nullopt;
  return HostFile{t->drive, std::move(*host)};
}

bool regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool present(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool holds_file(DiskSource& medium, std::string_view path) {
  if (std::optional<std::string> host = medium.host_path(path)) return regular_file(*host);
  return medium.open_read(upcased(path)) != nullptr;  // an image: DOS names are upper case
}

std::unique_ptr<Stream> DosFiles::open_printer(OpenMode mode) {
  if (is_read_mode(mode)) return nullptr;
  std::unique_ptr<Stream> raw = printer_.kind == PrinterSink::Kind::kCommand
                                    ? command_stream(printer_.target)
                                    : open_host_file(printer_.target, OpenMode::kAppendText);
  return is_text_mode(mode) ? text_writer(std::move(raw)) : std::move(raw);
}

std::unique_ptr<Stream> DosFiles::open(std::string_view name, OpenMode mode) {
  std::optional<TypedName> t = parse_typed_name(name, logged_);
  if (!t) return nullptr;
  // The console looks at the keyboard itself as it writes.
  if (t->device == Device::kCon) return is_read_mode(mode) ? nullptr : console_stream(console_);
  std::unique_ptr<Stream> s = open_stream(*t, mode);
  if (is_read_mode(mode)) return s;
  return break_checked(std::move(s), console_);
}

std::unique_ptr<Stream> DosFiles::open_stream(const TypedName& t, OpenMode mode) {
  switch (t.device) {
    case Device::kCon:
      return nullptr;  // taken by open()
    case Device::kPrn:
      return open_printer(mode);
    case Device::kNul:
      return null_stream();
    case Device::kReserved:
      return nullptr;
    case Device::kNone:
      break;
  }
  DiskSource* medium = drives_.current(t.drive);
  if (!medium) return nullptr;
  std::unique_ptr<Stream> raw;
  if (std::optional<std::string> host = medium->host_path(t.path))
    raw = open_host_file(*host, mode);
  else if (is_read_mode(mode))
    raw = medium->open_read(upcased(t.path));  // an image: DOS names are upper case
  else
    return nullptr;  // an image drive takes no files
  if (!raw || !is_text_mode(mode)) return raw;
  return is_read_mode(mode) ? text_reader(std::move(raw)) : text_writer(std::move(raw));
}

bool DosFiles::outside_every_drive(std::string_view name) {
  std::optional<TypedName> t = parse_typed_name(name, logged_);
  if (!t || t->device != Device::kNone) return false;
  return !drives_.has(t->drive) || climbs_above_root(t->path);
}

Created DosFiles::create_new(std::string_view name) {
  std::optional<TypedName> t = parse_typed_name(name, logged_);
  if (!t) return {};
  if (t->device != Device::kNone) return {open(name, OpenMode::kWriteBinary)};
  std::optional<HostFile> f = host_file(drives_, name, logged_);
  if (!f) return {};  // an image drive, an empty drive or a bad path
  Created c;
  c.stream = create_host_file(f->path, &c.taken);
  return c;
}

bool DosFiles::exists(std::string_view name) {
  std::optional<TypedName> t = parse_typed_name(name, logged_);
  if (!t || t->device != Device::kNone) return false;
  DiskSource* medium = drives_.current(t->drive);
  return medium && holds_file(*medium, t->path);
}

bool DosFiles::remove(std::string_view name) {
  std::optional<HostFile> f = host_file(drives_, name, logged_);
  return f && regular_file(f->path) && std::remove(f->path.c_str()) == 0;
}

bool DosFiles::rename(std::string_view from, std::string_view to) {
  std::optional<HostFile> a = host_file(drives_, from, logged_);
  std::optional<HostFile> b = host_file(drives_, to, logged_);
  if (!a || !b || a->drive != b->drive || !regular_file(a->path) || present(b->path)) return false;
  return std::rename(a->path.c_str(), b->path.c_str()) == 0;
}

bool DosFiles::replace(std::string_view from, std::string_view to) {
  std::optional<HostFile> a = host_file(drives_, from, logged_);
  std::optional<HostFile> b = host_file(drives_, to, logged_);
  if (!a || !b || a->drive != b->drive || !regular_file(a->path)) return false;
  // A directory of that name is not replaced.
  struct stat st;
  if (lstat(b->path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return std::rename(a->path.c_str(), b->path.c_str()) == 0;
}

}  // namespace disklore
