#pragma once
// Output of a command-line tool onto host files: the standard output, or a
// file written whole under a temporary name beside it and put in its place
// only once complete, so that a failure never leaves a partial file (and a
// file that was there stays as it was).

#include <memory>
#include <string>

#include "platform/files.h"

namespace disklore {

// Writes to file descriptor 1.
std::unique_ptr<Stream> standard_output();

class ReplacingFile {
 public:
  // The temporary file for `path`, made exclusively beside it; none, with
  // the reason in *error, when it cannot be made.
  static std::unique_ptr<ReplacingFile> create(const std::string& path, std::string* error);
  // Removes the temporary file unless it was put in place.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  Stream& stream() { return *stream_; }
  // Pushes the file onto the medium, closes it and renames it to the path;
  // false, with the reason in *error, when any of that fails.
  bool commit(std::string* error);
  // Why a write to the stream failed, in words.
  std::string failure() const;

 private:
  ReplacingFile(std::string path, std::string temp, std::unique_ptr<Stream> stream)
      : path_(std::move(path)), temp_(std::move(temp)), stream_(std::move(stream)) {}
  std::string path_, temp_;
  std::unique_ptr<Stream> stream_;
  bool committed_ = false;
};

// Why `path` cannot be opened for reading as a regular file, in words.
std::string unreadable_reason(const std::string& path);

// True when the two names lead to one existing file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace disklore
