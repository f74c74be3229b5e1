#pragma once
// An image file or a block device as a medium: the bottom of every stack
// of containers.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

enum class Access { kRead, kWrite };

// Why an opening failed.
enum class OpenError { kNone, kCannotOpen };

// Opens `path` (read-only, or read-write for a label write); none when it
// cannot be opened or is neither a regular file nor a block device (a
// directory, a pipe, a terminal: refused at once, never waited on), or is
// empty. `error`, when given, tells which.
std::unique_ptr<Medium> open_file_medium(const std::string& path, Access access,
                                         OpenError* error = nullptr);

}  // namespace disklore::media
