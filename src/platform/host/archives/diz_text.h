#pragma once
// The texts with which disks and packages describe their files, made into
// comment lines: a package's FILE_ID.DIZ, and each text of a directory's
// description files (the drives' description_files.h).

#include <string>
#include <string_view>

namespace disklore::archives {

// The longest comment a catalogue's database file holds.
inline constexpr size_t kLongestComment = 254;

// Lines gathered into one comment (bytes as code page 437): tabs as
// blanks, other control bytes dropped, each line's leading and trailing
// blanks dropped, the lines that are left joined with single blanks; cut
// to kLongestComment characters, no blank left at the cut.
class CommentText {
 public:
  void add_line(std::string_view line);
  bool full() const { return full_; }
  std::string take();

 private:
  std::string text_;
  bool full_ = false;
};

// A whole FILE_ID.DIZ as one comment: its lines (ended by CR, LF or both)
// gathered as above, the text ending at a Ctrl-Z.
std::string diz_comment(std::string_view text);

}  // namespace disklore::archives
