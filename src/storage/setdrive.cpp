#include "storage/setdrive.h"

#include "prompts/prompts.h"

namespace disklore {

void setdrive(Context& ctx) {
  Console& con = ctx.con();
  Settings& s = ctx.settings;
  for (;;) {
    con.write("Which disk drive will be used for diskettes to be indexed? ");
    // Clearing bit 5 makes a lower-case letter a capital. An extended key
    // is taken whole (0), so its scan code never passes for a letter.
    char letter = static_cast<char>(fold_key(read_key(con, Echo::kYes)));
    s.idxdrive.assign(1, letter);
    if (letter >= 'A' && letter <= 'Z') break;
    con.write("\nMust be a letter\n");
  }
  con.write("\n\nNote: this does not change the logged drive\n");
  con.write("(the drive used for Get/Write if not explicitly specified).\n");
  s.idxdrive += ":\\";
  s.idxpattern = s.idxdrive + "*.*";
}

}  // namespace disklore
