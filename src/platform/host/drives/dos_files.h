#pragma once
// Files and devices by the names the user types (typed_names.h):
//
// - CON: the console, for writing; bytes go out unchanged in every mode,
//   since the terminal already shows LF as CR LF. It cannot be read.
// - PRN and LPT1: the printer, for writing: the file it appends to, or the
//   command each listing is piped into (a new run of the command for each
//   opening). A listing opened for writing is added at the end of the
//   printer file, as paper comes out after the last page; text modes send
//   CR LF line ends to the printer as to any DOS printer.
// - NUL: takes everything, reads as empty.
// - AUX, COM1-4, LPT2, LPT3, CLOCK$: devices not present; never opened.
// - Files on a folder drive: the host file found by the drive (an existing
//   name whatever its case, a new one as typed); read and written. A file
//   opened to be written from its start is never written through a
//   symbolic link: the link is replaced by the new file.
// - Files on an image drive: read only; opening one to write fails.
// Every stream opened for writing looks at the keyboard as it writes, for
// a Ctrl-C typed meanwhile (Console::check_break); CON does so through the
// console itself.
// Text modes write LF as CR LF and read CR LF as LF, Ctrl-Z ending the
// text; binary modes pass bytes unchanged.
//
// create_new() makes a file on a folder drive only when nothing holds its
// name, never through a link; on an image drive it fails.
//
// Devices are not files: exists() is false for them and remove() and
// rename() fail. rename() works within one folder drive and fails when the
// new name exists (DOS 56h); replace() renames over it in one step. A typed
// name is only ever a file name: no shell, no options, no commands.

#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/typed_names.h"

namespace disklore {

// Whether `medium` holds a file at the DOS path `path` ("\\DOCS\\X.TXT"):
// a regular host file on a folder, a file to read on an image.
bool holds_file(DiskSource& medium, std::string_view path);

struct PrinterSink {
  enum class Kind { kFile, kCommand };
  Kind kind = Kind::kFile;
  std::string target;  // the host file, or the command for /bin/sh -c
};

class DosFiles : public Files {
 public:
  DosFiles(DriveTable& drives, Console& console, PrinterSink printer, char logged = 'C')
      : drives_(drives), console_(console), printer_(std::move(printer)), logged_(logged) {}

  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode) override;
  Created create_new(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool remove(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool replace(std::string_view from, std::string_view to) override;
  bool outside_every_drive(std::string_view name) override;

 private:
  std::unique_ptr<Stream> open_stream(const TypedName& t, OpenMode mode);
  std::unique_ptr<Stream> open_printer(OpenMode mode);

  DriveTable& drives_;
  Console& console_;
  PrinterSink printer_;
  char logged_;
};

}  // namespace disklore
