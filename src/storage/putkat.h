#pragma once
// The W command: saving the database in core to a database file, keeping
// the old file as .BAK when `makebak` is "Y".

#include "database/context.h"

namespace disklore {

// Asks for the file name (completed from "DISKLORE.DIR") and saves. The new
// file is written in full under a temporary name in the same folder (a new
// file made for it, never a link nor a file of the user's: safe_save.h),
// pushed onto the medium and closed before the old file is touched; only
// then is the old file renamed to .BAK and the new one put in its place. So
// a failure at any step leaves the previous file (or its .BAK) as it was.
// A device (NUL, CON, PRN, whatever the extension) takes the database
// straight away, with no backup and nothing to rename. `modified` is
// cleared only when the new file is in place or the device took it all.
// The checksums go with the file: written under a temporary name of their
// own before anything is touched, into the file's name with ".SUM"
// (sum_file.h), the old one becoming the backup's (GAMES.BAK.SUM) in the
// same steps as GAMES.BAK; a database without checksums leaves no such
// file beside it.
void putkat(Context& ctx);

}  // namespace disklore
