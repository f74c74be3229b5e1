#include "prompts/prompts.h"
#include "shell/program.h"
#include "storage/setconf.h"

namespace disklore {

namespace {

void banner(Console& con) {
  con.write("\x1b[H\x1b[2J");
  con.write("DISKLORE version 2.01 -- a catalogue of every file on every diskette\n");
  con.write("Index your disks, comment the files, find anything, print it all.\n\n");
}

// A year below 1986 means the clock was never set: every disk indexed and
// label written would carry a wrong date.
bool date_check(Context& ctx, const DateTime& now) {
  if (now.year >= 1986) return true;
  Console& con = ctx.con();
  con.write("You have not initialized the date properly.  This will mess up the\n");
  con.write("date indexed field if you add a new disk to the database, as well\n");
  con.write("as giving an incorrect creation date for any volume labels written.\n");
  con.printf("\n%cDo you want to continue (Y/N)? ", kBell);
  return getyn(ctx) == 'Y';
}

}  // namespace

bool startup(Context& ctx, std::span<const std::string> notices) {
  ctx.db.nf = 0;
  ctx.db.nv = 0;
  ctx.db.modified = false;
  banner(ctx.con());
  // The notices quote the drive map and name host paths: shown, never obeyed.
  for (const std::string& notice : notices) {
    ctx.con().show_host(notice);
    ctx.con().write("\n");
  }
  DateTime now = ctx.platform.clock.now();
  if (!date_check(ctx, now)) return false;
  ctx.today = Today{now.day, now.month, now.year};
  ctx.con().write("Do you want instructions (Y/N)? ");
  if (getyn(ctx) == 'Y')
    instructions(ctx);
  else
    ctx.con().write("\n\n");
  ctx.platform.breaks.install(&ctx.breakflag);
  // The indexing-drive buffers, which the program cannot do without.
  ctx.settings.idxdrive.clear();
  ctx.settings.idxpattern.clear();
  if (!ctx.core().take(4 + 7)) fatal_alloc(ctx);
  setconf(ctx, SetconfMode::kStartup);
  return true;
}

int run_program(Context& ctx, std::span<const std::string> notices) {
  if (!startup(ctx, notices)) return 0;
  menu_loop(ctx);
  ctx.platform.breaks.restore();
  return 0;
}

}  // namespace disklore
