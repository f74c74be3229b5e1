#pragma once
// Whether a file is a catalogue, by its content alone, never by its name:
// the one test by which disklore-find takes a file met in a folder for a
// catalogue, and by which every writer of a listing or an export (P, V,
// disklore-export -o, disklore-find -o) refuses to put its output in the
// place of one. A catalogue begins with its magic line, a version line
// and the three counts, "Root" counted among the subdirectories; a text
// whose first line only happens to read "DISKLORE" is no catalogue.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/files.h"

namespace disklore {

// The bytes the test looks at: the magic line (9), the longest version
// line the loader takes (7) and the counts (6).
inline constexpr size_t kCatalogueHeadBytes = 22;

// True when `head`, the first bytes of a file (more are ignored), begins
// as a catalogue.
bool starts_as_catalogue(std::string_view head);

// The same test on a stream, from its current place.
bool holds_catalogue(Stream& in);

// Opens a file for reading by its name; none when it cannot be opened.
using OpenForReading = std::function<std::unique_ptr<Stream>(std::string_view name)>;

// True when no output may take the place of the file `name`: it holds a
// catalogue (the one in use, its .BAK, any other). A missing or unreadable
// file is not kept. Every file the program keeps beside a catalogue for
// the catalogue's sake is tested here too: a checksums file (sum_file.h),
// known by its version line.
bool kept_from_output(const OpenForReading& open, std::string_view name);
bool kept_from_output(Files& files, std::string_view name);

}  // namespace disklore
