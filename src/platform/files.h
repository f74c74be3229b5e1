#pragma once
// Files and devices opened by the name the user typed, resolved as DOS
// resolves it: "DISKLORE.DIR", "B:DISKLORE.DIR", "B:\\CAT\\WORK.DIR", "PRN:",
// "CON". The program's own files are binary streams; listings and viewed
// files are text streams (CR LF line ends on writing; CR LF read as LF and
// Ctrl-Z as the end on reading).

#include <cstddef>
#include <memory>
#include <string_view>

namespace disklore {

enum class OpenMode {
  kReadBinary,
  kWriteBinary,  // create, or cut to length 0
  kReadText,
  kWriteText,   // create, or cut to length 0
  kAppendText,  // create, or add at the end
};

class Stream {
 public:
  virtual ~Stream() = default;
  // Reads up to n bytes; fewer only at the end of the file or on an error.
  virtual size_t read(void* buffer, size_t n) = 0;
  // Writes n bytes; the count that went out.
  virtual size_t write(const void* buffer, size_t n) = 0;
  // Writes n bytes of text from outside the program (a catalogue's names
  // and comments), with the same result. A file or the printer takes them
  // as write() does; the console shows every one of them as a character,
  // line ends and form feeds included, where write() passes the program's
  // own line ends.
  virtual size_t write_outside(const void* buffer, size_t n) { return write(buffer, n); }
  // Pushes what was written onto the medium (fsync); false on failure.
  virtual bool flush() = 0;
  // Closes the stream; false when the last data could not be written.
  // Destroying an open stream closes it.
  virtual bool close() = 0;
};

// What create_new gives: the new file's stream, or none with `taken` set
// when the name was already in use (so another name may be tried) and
// clear when the drive or name takes no new file at all.
struct Created {
  std::unique_ptr<Stream> stream;
  bool taken = false;
};

class Files {
 public:
  virtual ~Files() = default;
  // None when the file cannot be opened (missing, a read-only drive, a bad
  // name).
  virtual std::unique_ptr<Stream> open(std::string_view name, OpenMode mode) = 0;
  // DOS 5Bh: a new file for binary writing, made only when nothing at all
  // holds the name (a file, a directory, a link, whether or not it leads
  // anywhere); a link is never followed. A device opens for writing as
  // open() opens it.
  virtual Created create_new(std::string_view name) = 0;
  virtual bool exists(std::string_view name) = 0;
  virtual bool remove(std::string_view name) = 0;
  // DOS 56h: fails when `to` exists.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  // Puts `from` in the place of `to` in one step, replacing it if it
  // exists (the last step of a safe save).
  virtual bool replace(std::string_view from, std::string_view to) = 0;
  // True when a typed name can name no file of any drive, so that a caller
  // can say why it was not opened: its drive letter has nothing behind it
  // in the drive map, or its path climbs above the drive's root
  // ("..\\X.DIR"). False for a device, and for a name on a drive there,
  // whether or not the file exists.
  virtual bool outside_every_drive(std::string_view /*name*/) { return false; }
};

}  // namespace disklore
