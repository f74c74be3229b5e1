#pragma once
// The files in which a disk describes its own files, read as comments:
//
// - DESCRIPT.ION: one line a file, the name, blanks, the text
//   (`GAME.ZIP A game of skill`); a name with blanks is quoted
//   (`"My Long Document.txt" The letter`). Some programs end a text with
//   04h followed by data of their own, which is no part of it; of those,
//   the ones that close with 04h C2h write a text of several lines with
//   "\n" between them.
// - FILES.BBS: the name at the start of a line, then the text; a line
//   that begins with blanks, "|" or "+" goes on with the text of the file
//   above it (a "|" or "+" after the blanks is a marker, not text). A
//   date, or a size and a date, between the name and the text, as
//   bulletin boards list them (`GAME.ZIP  12,345  03-05-94  A game`), are
//   left out. Any
//   other line (a header, a blank line) ends the text above it, and names
//   no file of the directory unless its first word is one.
// - FILE_ID.DIZ: all of it, up to a Ctrl-Z, is the text of one file.
//
// A text is its lines gathered into one comment as a package's FILE_ID.DIZ
// is (archives/diz_text.h): their ends trimmed, joined with single blanks,
// empty lines left out; tabs become blanks and other control bytes are
// dropped; the bytes are kept as they are (code page 437), up to 254 of
// them, the longest comment the database file holds.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/host/archives/diz_text.h"

namespace disklore {

inline constexpr size_t kMaxDescriptionText = archives::kLongestComment;
inline constexpr size_t kMaxDescriptionFile = 65536;  // read of each file

// A directory's descriptions: the text of each name, the names upper-cased
// (as DOS compares them); the first line for a name wins.
using Descriptions = std::unordered_map<std::string, std::string>;

Descriptions parse_descript_ion(std::string_view file);
Descriptions parse_files_bbs(std::string_view file);
std::string diz_text(std::string_view file);

// Lines gathered into one text by the rule above.
using DescriptionText = archives::CommentText;

}  // namespace disklore
