#pragma once
// The inputs of disklore-find as the command line names them: a database
// file stands for itself; a folder for every regular file below it, in
// the byte order of the names at each level, found by content later. A
// symbolic link to a file is that file; one to a folder is not entered, so
// that a link back up the tree cannot make the walk go round.

#include <functional>
#include <string>
#include <vector>

#include "find/find_run.h"

namespace disklore {

// `complain` takes a line for each folder that cannot be read (whose files
// are then not searched); *all_read is cleared then.
std::vector<FindInput> expand_inputs(const std::vector<std::string>& named, bool no_bak,
                                     const std::function<void(const std::string&)>& complain,
                                     bool* all_read);

}  // namespace disklore
