#pragma once
// A scratch folder for one whole-program test, removed at the end: diskette
// images made in it with mtools, a drive map, and the files the program
// leaves there read back.

#include <string>
#include <vector>

namespace disklore::e2e {

class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Runs a shell script in the folder (set -e, TZ=UTC, mtools without its
  // geometry checks), its output discarded; false when it fails.
  bool sh(const std::string& script) const;
  void write(const std::string& name, const std::string& text) const;
  // The bytes of a file; empty when there is none.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names of the folder's entries, sorted.
  std::vector<std::string> names() const;
  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;  // empty when no folder could be made
};

// The diskettes of the tests, made in `f` with mformat, mmd and mcopy.
// CAT (cat.img, 360 KB): README.TXT (3 bytes, 14 March 1989 09:10:00) in the
// root and LETTER.DOC (10 bytes, 15 January 1990 23:59:58) in \DOCS.
bool make_cat(const Folder& f);
// MANY (many.img, 1.44 MB): 1500 one-byte files F0.TXT... in \D, dated 3
// February 1991 04:05:06: a listing of about 93 KB, more than a pipe holds.
bool make_many(const Folder& f);

}  // namespace disklore::e2e
