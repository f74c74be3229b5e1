#pragma once
// The backups that --duplicates leaves out: a W that keeps backups leaves
// NAME.BAK beside the catalogue NAME.DIR it saved over, and the two share
// most of their files, so every file would be a duplicate of itself. A
// backup is left out when a catalogue of the same folder and the same name
// before its extension (in any case), itself no backup, was read among the
// inputs. A backup alone, or beside a file that is no catalogue, is
// compared like any other catalogue.

#include <string>
#include <vector>

namespace disklore {

// For each of `paths`, true when it is such a backup; `read[i]` tells
// whether input i was read as a catalogue.
std::vector<bool> backups_beside_catalogues(const std::vector<std::string>& paths,
                                            const std::vector<bool>& read);

}  // namespace disklore
