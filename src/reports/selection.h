#pragma once
// The selection of files for the listings and the add-comments screen: the
// dialogue that reads the criteria, and the test of one file against them.

#include <cstdint>

#include "database/context.h"
#include "reports/report_state.h"

namespace disklore {

// The selection dialogue: shows the eight options, reads the list and asks
// each chosen option's value into `sel`. 1 to go on, 0 when the dialogue
// was abandoned (the caller then stops).
uint16_t getsel(Context& ctx, SelCrit& sel);

// The selection test of file `file` (an index into filetab): 0 when it
// passes every chosen criterion, 1 when it fails one. Always decodes the
// file's date and time into `stamp` first.
uint16_t skipfile(const Context& ctx, const SelCrit& sel, uint16_t file, FileStamp& stamp);

}  // namespace disklore
