#include "shell/program.h"

namespace disklore {

namespace {

constexpr const char* kPage1[] = {
    "You must have DOS level 2.0 or higher to use this program.  In fact, you\n",
    "probably won't even get far enough to see this message without it.  Generally\n",
    "this program can be used by simply following the on-screen instructions.  All\n",
    "of your disks should have volume labels written by FORMAT/V, or added by any\n",
    "other utility.  If a disk without a label is encountered, this program can\n",
    "write a label for you, or will accept a keyboard input to use in place of the\n",
    "volume name.  (It is not a good idea to trust any utility to write on an\n",
    "irreplaceable disk, such as a copy protected program master.)  Just follow the\n",
    "menu options for creating, updating, commenting or listing a database.  DOS-2\n",
    "subdirectories are fully supported, and I think you will be pleasantly\n",
    "surprised at how quickly even a large number of files are sorted.  Try a few\n",
    "disks to see if you like the format, then feed in as many disks as you like\n",
    "(well actually, the limit is set in a configuration file and can't be > 16K,\n",
    "assuming you don't run out of memory sooner.  Recovery from exceeding memory or\n",
    "configuration limits may be flakey.)\n\n",
    "One feature which is not immediately obvious: if you have entered descriptive\n",
    "comments for files on a disk, and then re-enter that disk into the database,\n",
    "the program will retain the comments for matching file and subdirectory names. \n",
    "Thus you should feel free to re-enter a disk after even small changes have been\n",
    "made.\n\n",
};

constexpr const char* kPage2[] = {
    "The run-time library underneath this program reports its own troubles with\n",
    "no more than a terse word or two, such as FREE, ALLOC or WRITE, and stops.\n\n",
    "Such errors should not occur in normal operation, but the program may not\n",
    "survive memory overflow.  Watch for the low core warning when adding disks\n",
    "or comments to the database and do a disk save before continuing.\n\n",
    "If the core left display (Display statistics option) doesn't always seem to\n",
    "make sense, the reason is that it reports only the contiguous free space. \n",
    "Removing a disk from the database usually creates a hole in the memory which is\n",
    "not reflected in this number.  Most if not all of this space is still available\n",
    "and will be reused by the next addition to the database.  Fragments of core too\n",
    "small to be used may also be created; you may find that you have more space if\n",
    "you save the database on disk and then restart the program.\n\n",
    "ANSI escape sequences are used to position the cursor and clear the screen; if\n",
    "funny characters appear on the screen instead, you probably need to include a\n",
    "line reading \"DEVICE=ANSI.SYS\" in your CONFIG.SYS file (ANSI55.SYS for SANYO\n",
    "550 series with video board).\n\n",
};

constexpr const char* kPage3[] = {
    "You are welcome to give copies of DISKLORE to your friends, to user groups\n",
    "and to bulletin boards, provided every copy is passed on whole and unchanged,\n",
    "with these instructions, and that nothing is charged for it beyond the cost\n",
    "of the diskette and the postage.\n\n",
    "Distributing DISKLORE as part of a product or a collection that is sold needs\n",
    "written permission first.  If you find the program useful, tell others about\n",
    "it; if you find a fault, report it along with the database that shows it.\n\n",
};

template <size_t N>
void page(Context& ctx, const char* title, const char* const (&lines)[N]) {
  Console& con = ctx.con();
  con.write("\x1b[2J");
  con.write(title);
  for (const char* line : lines) con.write(line);
  con.write("Hit any key to continue...");
  con.read_noecho();
}

}  // namespace

void instructions(Context& ctx) {
  page(ctx, "                       Instructions for DISKLORE\n\n", kPage1);
  page(ctx, "                       If you have problems\n\n", kPage2);
  page(ctx, "                         And now the commercial\n\n", kPage3);
  ctx.con().write("\x1b[2J");
}

}  // namespace disklore
