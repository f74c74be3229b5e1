#pragma once
// The database in core: the five tables of disks, subdirectories and files,
// their counts and the modified flag.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/checksums.h"
#include "database/owned.h"
#include "database/records.h"

namespace disklore {

class Console;

struct Database {
  uint16_t nv = 0;  // disks in disktab
  uint16_t ns = 0;  // subdirectories in dirnames/dirdisk, "Root" included
  uint16_t nf = 0;  // files in filetab/fileorder
  bool modified = false;

  // Sized once when the tables are created (their capacities are the limits
  // in force then); entries at and beyond the counts carry no meaning.
  std::vector<Owned<DiskRec>> disktab;
  std::vector<Text> dirnames;
  std::vector<uint16_t> dirdisk;
  std::vector<Owned<FileRec>> filetab;
  std::vector<uint16_t> fileorder;
  Owned<char> table_charge;  // the core the table buffers take
  // The checksums of records that have them, outside the records' core;
  // released with the records they belong to.
  SumTable sums;

  bool has_tables() const { return !disktab.empty() || !filetab.empty() || !dirnames.empty(); }
  DiskRec& disk(uint16_t d) { return *disktab[d]; }
  const DiskRec& disk(uint16_t d) const { return *disktab[d]; }
  FileRec& file(uint16_t f) { return *filetab[f]; }
  const FileRec& file(uint16_t f) const { return *filetab[f]; }
};

// Creates the five tables with the given capacities, zero-filled, and enters
// subdirectory 0, "Root". Releases the old tables first (call freeall before
// when they hold data). False when core runs out: no tables then.
[[nodiscard]] bool create_tables(Database& db, CoreMeter& core, uint16_t maxfiles,
                                 uint16_t maxdisks, uint16_t maxsubdirs);
void release_tables(Database& db);

// What table buffers of these capacities cost in core.
size_t table_bytes(uint16_t maxfiles, uint16_t maxdisks, uint16_t maxsubdirs);

// Enters "Root" as subdirectory 0 of an emptied database; false when core
// runs out.
[[nodiscard]] bool enter_root(Database& db, CoreMeter& core);

// Empties the database: every disk, path and file released, the counts 0,
// "Root" gone too. The tables keep their capacities.
void freeall(Database& db, Console& con);

// The number of the first disk whose 11-character name is exactly `name11`;
// -1 when none has it.
int find_disk(const Database& db, std::string_view name11);

// The stored name form: a typed name blank-padded to 11 characters.
std::string pad_name(std::string_view typed);

// Checks the invariants of the tables, the checksums' table naming live
// records only among them; false with a description in *why.
bool check_invariants(const Database& db, std::string* why);

}  // namespace disklore
