#pragma once
// Databases built record by record in core, the hand-written bytes of one of
// them as the database file holds it, and a field-by-field comparison.

#include <optional>
#include <string>
#include <string_view>

#include "database/database.h"
#include "support/test_platform.h"

namespace disklore::test {

struct NewFile {
  std::string_view name, ext;
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  uint16_t disk = 0, subdir = 0;
  std::optional<std::string_view> comment, category;
};

void add_disk(Context& ctx, std::string_view name11, uint32_t total, uint32_t free, uint16_t nfiles,
              uint16_t nsubdirs, uint16_t indexed, char bootable);
void add_subdir(Context& ctx, std::string_view path, uint16_t disk);
void add_file(Context& ctx, const NewFile& f);

// The small database whose file is kSmallDatabaseHex: one disk WORK with
// \GAMES, README in the root without comment and PLAY.EXE in \GAMES with
// the comment "fun" and an empty category.
void build_small(Context& ctx);
// The bytes of a hex text; blanks, line ends and "#" comments to the end of
// a line are skipped.
std::string unhex(std::string_view text);
extern const char kSmallDatabaseHex[];

// A database with accented texts, as a writer of 8-bit texts makes it, and
// its bytes kAccentedDatabaseHex: one disk JEUX with \CAFÉ (É is 90h), TIR.EXE
// there with the comment "Jeu de tir, très rapide" and the category "jeux è"
// (è is 8Ah, an LF with bit 7 set), and CAFE.TXT in the root with the comment
// "café" (é is 82h) and no category.
void build_accented(Context& ctx);
extern const char kAccentedDatabaseHex[];

// Two disks, subdirectories on both, comments and categories present,
// absent and empty, and a sort order other than the table order.
void build_rich(Context& ctx);

// One disk, ARCHIVE, with `nfiles` files FILE0.DAT, FILE1.DAT... in its
// root, each with a comment: a catalogue a failed load must not cost.
void build_catalogue(Context& ctx, uint16_t nfiles);

// Empty when the two databases hold the same disks, subdirectories and
// files field by field (the sort order is not compared); else what differs.
std::string compare_databases(const Database& a, const Database& b);

// Every byte from 01h to FFh in order, but those in `left_out`: with an LF
// left out, the 254 characters a text line of the database can hold.
std::string every_byte_but(std::string_view left_out);

// Shows bytes as hex, for failure messages.
std::string hex(std::string_view bytes);

}  // namespace disklore::test
