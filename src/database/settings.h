#pragma once
// The settings, global for the whole run: changed by the configuration
// dialogue, the X command and the indexing-drive question.

#include <cstdint>
#include <string>
#include <vector>

namespace disklore {

inline constexpr uint16_t kLimitMax = 16379;  // largest of each size limit
inline constexpr size_t kMaxExceptions = 10;

// One entry of the exceptions list: a name pattern of up to 8 characters and
// an extension pattern of up to 3.
struct ExceptionEntry {
  std::string name;
  std::string ext;
  friend bool operator==(const ExceptionEntry&, const ExceptionEntry&) = default;
};

struct Settings {
  uint16_t maxfiles = 3000;
  uint16_t maxdisks = 300;
  uint16_t maxsubdirs = 600;
  uint16_t expert = 0;  // 1: the main menu is not shown
  uint16_t prwidth = 80;
  uint16_t prlines = 66;
  char makebak = 'Y';
  char oneline = 'Y';
  char pagepause = 'N';
  char nocomments = 'N';
  std::string idxdrive = "A:\\";       // at most 3 characters
  std::string idxpattern = "A:\\*.*";  // at most 6 characters
  std::vector<ExceptionEntry> exceptions{{"COMMAND", "COM"}};

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace disklore
