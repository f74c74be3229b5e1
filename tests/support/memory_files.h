#pragma once
// Files held in memory, for tests: the program's own files, listings and
// viewed files, with a failure injected at any step (open, create, read,
// each write by count or at a byte offset, flush, close, remove, rename,
// replace) and a killed process simulated by freezing everything after a
// number of steps.
//
// Names are found whatever their case, as DOS finds them; a new file keeps
// the name as given. Binary streams pass bytes unchanged; text streams write
// LF as CR LF and read CR LF as LF, Ctrl-Z ending the file. Opening for
// writing creates the file or cuts it to length 0 at once, as DOS does
// (creating a new one fails as taken when a file holds the name), and every
// write lands in the file immediately, so a failed save leaves its short
// file behind just as on a disk. Devices can be added by name: as on
// DOS, a name whose base is a device's (NUL, NUL.DIR, B:\CAT\NUL.$$$,
// NUL:) is that device, which takes every byte written to it, reads as
// empty, and is no file: exists() is false for it, and removing or renaming
// it fails. Does not use gtest, so fuzz targets can link it.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"

namespace disklore::test {

enum class FileOp { kOpen, kCreate, kRead, kWrite, kFlush, kClose, kRemove, kRename, kReplace };

// One injected failure. It fires on the nth operation of its kind on its
// file, counted from when it was set; or, for reads and writes given
// at_byte, at that byte offset of the file: the bytes before it go through
// and none after (a full disk, a bad sector), for every stream opened on
// the file from then on.
struct Fault {
  FileOp op;
  std::string name{};  // the file (the source of a rename or replace); empty: any
  int nth = 1;
  std::optional<size_t> at_byte{};
};

class MemoryFiles : public Files {
 public:
  MemoryFiles();
  ~MemoryFiles() override;

  // The files themselves.
  void put(std::string_view name, std::string bytes);
  bool has(std::string_view name) const;
  // The bytes of a file; none when it does not exist.
  std::optional<std::string> get(std::string_view name) const;
  // The names as created, in order of their upper-case forms.
  std::vector<std::string> names() const;

  // Devices: `base` ("NUL", "CON") becomes a device; device_output() is
  // everything written to it so far, under any of its names.
  void add_device(std::string_view base);
  std::string device_output(std::string_view base) const;
  // `base` ("CON") becomes the console device: bytes written to it go to
  // `console` unchanged in every mode, as the real CON writes them, so that
  // a listing to the screen lands in the same transcript as the questions
  // around it. Faults on it fire as on any file.
  void add_console(std::string_view base, Console& console);

  // The drive letters the drive map holds: once given, a name with any
  // other letter before its colon is outside every drive.
  void set_drives(std::string letters) { drives_ = std::move(letters); }

  // Failures.
  void fail(Fault f);
  void clear_faults();
  // A killed process: the first `steps` operations from now run, and every
  // one after them fails and changes nothing, as if the program had ended
  // there. What the files hold afterwards is what a kill would have left.
  void kill_after(size_t steps);
  bool killed() const;

  // Every operation in order, as "open NAME wb", "create NAME",
  // "write NAME 120",
  // "flush NAME", "close NAME", "exists NAME", "remove NAME",
  // "rename FROM TO", "replace FROM TO", with " failed" added when it
  // failed (operations after a kill are not recorded).
  const std::vector<std::string>& journal() const;
  size_t steps() const;  // operations so far, failed ones included

  // Files.
  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode) override;
  Created create_new(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool remove(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool replace(std::string_view from, std::string_view to) override;
  bool outside_every_drive(std::string_view name) override;

  struct State;  // shared with the streams, which may outlive a file's entry

 private:
  std::shared_ptr<State> state_;
  std::optional<std::string> drives_;
};

}  // namespace disklore::test
