#include "comment_screen_support.h"

namespace disklore::test {

namespace {

std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string all_files_selection() {
  return "\nAvailable selection options (* and ? wildcards allowed in names):\n"
         "   1 - file name and extension   5 - date range\n"
         "   2 - subdirectory name         6 - size range\n"
         "   3 - disk name                 7 - comment present or absent\n"
         "   4 - category                  8 - exclude configured exceptions\n"
         "Enter list of desired options, 0 for all files, ENTER to abort:\n"
         "\x1b[K0\n";
}

std::string key_help() {
  const char* pairs[7][2] = {
      {"PF1 - copy comment", "PF6 - delete comment"},
      {"PF2 - copy category", "PF7 - delete category"},
      {"PF3 - copy both", "PF8 - change search direction"},
      {"PF4 - skip to next", "PF9 - view file"},
      {"PF5 - add comment and advance", "PF10 - return to main menu"},
      {"ENTER - comment/category toggle", "INSERT - insert/overtype toggle"},
      {"BS - delete character left", "DEL - delete character at cursor"},
  };
  std::string out = "\x1b[0m\x1b[15;1H\x1b[K\n\x1b[K\n";
  for (auto& p : pairs) out += padded(p[0], 40) + p[1] + "\x1b[K\n";
  return out + "\x1b[K";
}

std::string screen_start() {
  return std::string("\x1b[H\x1b[2J\x1b[1;15HAdd comments menu\n") +
         "\nDisk id:" + std::string(13, ' ') + "Subdirectory:\nFile name:" + std::string(21, ' ') +
         "Searching forward\n" +
         "\nCopy buffer:\n\n\nCurrent file:\n\n\nNew comment:\n   category:" + key_help();
}

std::string shown(const Shown& s) {
  std::string out = "\x1b[1m\x1b[3;10H" + padded(s.disk, 11) + "\x1b[3;36H" + padded(s.path, 44);
  out += "\x1b[4;12H" + s.name + "." + padded(s.ext, 11);
  out += "\x1b[6;14H" + padded(s.cbcomment, 64) + "\x1b[7;14H" + padded(s.cbcategory, 64);
  out += s.comment ? "\x1b[9;14H" + padded(s.comment, 64) : std::string("\x1b[9;14H\x1b[K");
  out += s.category ? "\x1b[10;14H" + padded(s.category, 64) : std::string("\x1b[10;14H\x1b[K");
  out += "\x1b[15;20H\x1b[K\x1b[13;14H\x1b[K\x1b[12;14H\x1b[K";
  return out;
}

}  // namespace disklore::test
