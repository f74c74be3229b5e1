#pragma once
// The text of a package's FILE_ID.DIZ as one comment line.

#include <string>
#include <string_view>

namespace disklore::archives {

// The longest comment a catalogue's database file holds.
inline constexpr size_t kLongestComment = 254;

// `text` (bytes as code page 437) as one line: each line's leading and
// trailing blanks dropped, the lines that are left joined with single
// blanks, tabs as blanks, other control bytes dropped, the text ending at
// a Ctrl-Z; cut to kLongestComment characters.
std::string diz_comment(std::string_view text);

}  // namespace disklore::archives
