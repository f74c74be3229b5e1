#pragma once
// The selection of files for the listings and the add-comments screen: the
// dialogue that reads the criteria, and the test of one file against them.

#include <cstdint>

#include "database/context.h"
#include "database/database.h"
#include "database/settings.h"
#include "reports/report_state.h"

namespace disklore {

// The selection dialogue: shows the eight options, reads the list and asks
// each chosen option's value into `sel`; kStop when the dialogue was
// abandoned.
Proceed getsel(Context& ctx, SelCrit& sel);

// The selection test of file `file` (an index into the tables' filetab):
// kSkipped when it fails a chosen criterion; the exceptions are those of
// `settings`. Always decodes the file's date and time into `stamp` first.
// It reads nothing but its arguments, so that the F command and the find
// of many catalogues test their files by the same function.
Verdict skipfile(const Database& db, const Settings& settings, const SelCrit& sel, uint16_t file,
                 FileStamp& stamp);

// The same test of a record that need not be among the tables' files (its
// disk and subdirectory numbers index them as a file's do), by the criteria
// switched on in `on` rather than sel.on: the find tests a file by its
// fixed part before it reads its texts and builds the record.
Verdict skiprecord(const Database& db, const Settings& settings, const SelCrit& sel,
                   const SelSwitches& on, const FileRec& f, FileStamp& stamp);

}  // namespace disklore
