#pragma once
// The safe way to save a file (the database, the configuration): the new
// contents are written whole under a temporary name beside it, a file made
// for the purpose and no other, pushed onto the medium and closed before
// the file itself is touched. Nothing is ever written through a link, and
// a file of the user's that happens to have a temporary name is left as it
// is.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"

namespace disklore {

// The temporary names for `output`, tried in turn: its extension replaced
// by ".$$$", then ".$01" to ".$99", the output's own name left out. The
// n-th of them, from 0; empty past the last.
std::string temp_name(const std::string& output, int n);

struct TempFile {
  std::string name;
  std::unique_ptr<Stream> stream;
  // The name is a device's (NUL, CON, PRN, whatever the extension): the
  // bytes go straight to it and there is nothing to put in place.
  bool device = false;
};

// The first temporary name that nothing holds, created exclusively. None
// when the drive takes no new file or every name is taken.
std::optional<TempFile> create_temp(Files& files, const std::string& output);

enum class TempWritten { kDone, kWriteError, kCloseError };

// Writes the temporary file with `write`, pushes it onto the medium and
// closes it. On a failure the temporary file is removed again: it was made
// by create_temp, so it is the program's own.
TempWritten write_temp(Files& files, TempFile& temp, const std::function<bool(Stream&)>& write);

}  // namespace disklore
