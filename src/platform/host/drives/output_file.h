#pragma once
// Output of a command-line tool onto host files: the standard output, or a
// named output. A name that leads to a device, a FIFO or a socket (links
// followed, as for /dev/stdout) is written straight, as the shell writes
// to it; a name that leads to the standard output itself is the standard
// output. Any other name (a regular file, a new name, a symbolic link to a
// file or to nothing) gets a file written whole beside it and put in its
// place only once complete, so that a failure never leaves a partial file,
// a file that was there stays as it was, and a link is replaced, never
// written through. Where the file system allows it, the file being written
// has no name until it is complete, so a killed run leaves nothing behind;
// elsewhere it is written under a temporary name (NAME.XXXXXX) beside it,
// which every signal the program can catch removes (pending_name.h). A
// name linked in beside the old file is renamed over it with the signals
// held, so no temporary name outlives the program.

#include <memory>
#include <string>

#include "platform/files.h"

namespace disklore {

// Writes to file descriptor 1.
std::unique_ptr<Stream> standard_output();

class ReplacingFile {
 public:
  // The output for `path`: the device itself, or the new file beside it;
  // none, with the reason in *error, when it cannot be opened or made.
  static std::unique_ptr<ReplacingFile> create(const std::string& path, std::string* error);
  // Removes the temporary file unless it was put in place; a device is
  // only closed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  Stream& stream() { return *stream_; }
  // Pushes the file onto the medium, closes it and puts it in place (a
  // device is only closed); false, with the reason in *error, when any of
  // that fails.
  bool commit(std::string* error);
  // Why a write to the stream failed, in words.
  std::string failure() const;

 private:
  enum class Kind {
    kStraight,  // a device, a FIFO or the standard output: written as it is
    kUnnamed,   // a file with no name yet, linked in once complete
    kTemp,      // a file under the temporary name temp_, renamed once complete
  };
  ReplacingFile(Kind kind, std::string path, std::string temp, int fd, bool owned);
  bool put_in_place(std::string* error);
  Kind kind_;
  std::string path_, temp_;
  int fd_;
  std::unique_ptr<Stream> stream_;
  bool committed_ = false;
};

// Why `path` cannot be opened for reading as a regular file, in words.
std::string unreadable_reason(const std::string& path);

// True when the two names lead to one existing file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace disklore
