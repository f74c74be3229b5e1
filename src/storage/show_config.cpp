#include "storage/show_config.h"

namespace disklore {

void show_config(Context& ctx) {
  Console& con = ctx.con();
  const Settings& s = ctx.settings;
  con.write("Current configuration info:\n");
  // The drive and the exceptions come from the configuration file.
  con.printf("   Disks to be indexed will be read from drive %s\n",
             con.shown(std::string_view(s.idxdrive).substr(0, 2)).c_str());
  con.printf("   Limit of %5d files\n%17d disks\n%17d subdirectories\n", s.maxfiles, s.maxdisks,
             s.maxsubdirs);
  con.write(s.makebak == 'Y' ? "   .BAK files will be created if necessary\n"
                             : "   .BAK files will not be created\n");
  con.printf("   Printer is %d columns wide with %d lines per page\n", s.prwidth, s.prlines);
  con.write(s.oneline == 'Y'
                ? "   All information will be printed on one line if possible\n"
                : "   Comments and categories, if printed, will be on separate lines\n");
  con.write(s.nocomments == 'Y' ? "   Comments and categories will not be printed\n"
                                : "   Comments and categories will be printed\n");
  con.write(s.pagepause == 'Y' ? "   Printing will pause at page breaks\n"
                               : "   Printing will not pause at page breaks\n");
  con.write(s.expert == 0 ? "   Menu display on (non-expert mode)\n"
                          : "   Menu display off (expert mode)\n");
  if (s.exceptions.empty()) {
    con.write("Exception list is empty\n");
    return;
  }
  con.write("   Exceptions list: ");
  for (size_t i = 0; i < s.exceptions.size(); ++i) {
    // Four entries to a line; the next line starts under the first entry.
    if (i == 4) con.printf("\n%18s", " ");
    con.printf("%s.%s ", con.shown(s.exceptions[i].name).c_str(),
               con.shown(s.exceptions[i].ext).c_str());
  }
  con.write("\n");
}

}  // namespace disklore
