#pragma once
// An unnamed scratch file for a decompressed image too large to hold in
// memory: it lives in $TMPDIR (or /tmp), never beside the user's files, and
// has no name, so it vanishes with its descriptor however the program ends.

namespace disklore::media {

enum class TempFileWay {
  kBest,         // O_TMPFILE where the file system has it, else the next way
  kUnlinkedName  // a named file made with mkstemp and unlinked at once
};

// A read-write descriptor of a new, empty scratch file with no name; -1
// when none can be made.
int open_unnamed_temp_file(TempFileWay way = TempFileWay::kBest);

}  // namespace disklore::media
