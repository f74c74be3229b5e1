#pragma once
// Completing a typed file name from a default name, part by part: drive,
// directory, base name and extension each come from the typed name when it
// has that part, else from the default. With the default "DISKLORE.DIR": an
// empty answer gives DISKLORE.DIR, B: gives B:DISKLORE.DIR, OLD gives
// OLD.DIR and .BAK gives DISKLORE.BAK.

#include <string>
#include <string_view>

namespace disklore {

struct NameParts {
  std::string drive;  // "B:", or empty
  std::string dir;    // up to and including the last "\" or "/"
  std::string base;   // at most 8 characters
  std::string ext;    // from the dot on, at most 4 characters with it
};

// Splits a name into its four parts, each cut to its DOS length (every
// directory name to 8 characters, the separators left as typed).
NameParts split_name(std::string_view name);

std::string complete_name(std::string_view typed, std::string_view fallback);

}  // namespace disklore
