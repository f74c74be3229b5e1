#include <array>

#include "prompts/prompts.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace disklore {

namespace {

enum class Needs { kNothing, kFile, kDisk };

enum class After { kContinue, kQuit };

struct Command {
  char key;
  Needs needs;
  After (*run)(Session&);
};

template <void (*F)(Session&)>
After run(Session& s) {
  F(s);
  return After::kContinue;
}

After run_quit(Session& s) {
  return quit(s.ctx) ? After::kQuit : After::kContinue;
}

void run_statistics(Session& s) {
  statistics(s.ctx);
}

void toggle_expert(Session& s) {
  s.ctx.settings.expert = s.ctx.settings.expert ? 0 : 1;
}

// The menu's commands: key, what the database must hold, routine.
constexpr std::array kCommands{
    Command{'A', Needs::kNothing, run<cmd_add>},
    Command{'C', Needs::kFile, run<cmd_comments>},
    Command{'D', Needs::kNothing, run<run_statistics>},
    Command{'F', Needs::kFile, run<cmd_find>},
    Command{'G', Needs::kNothing, run<cmd_get>},
    Command{'I', Needs::kNothing, run<cmd_drive>},
    Command{'L', Needs::kNothing, run<cmd_label>},
    Command{'N', Needs::kDisk, run<cmd_rename>},
    Command{'O', Needs::kNothing, run<cmd_config>},
    Command{'P', Needs::kFile, run<cmd_print>},
    Command{'Q', Needs::kNothing, run_quit},
    Command{'R', Needs::kDisk, run<cmd_remove>},
    Command{'S', Needs::kFile, run<cmd_sort>},
    Command{'V', Needs::kDisk, run<cmd_volumes>},
    Command{'W', Needs::kFile, run<cmd_write>},
    Command{'X', Needs::kNothing, run<toggle_expert>},
};

void show_menu(Context& ctx) {
  Console& con = ctx.con();
  con.write("Options: A - \x1b[1mA\x1b[0mdd disks to database\n");
  con.write("         C - add or modify \x1b[1mC\x1b[0momments for files\n");
  con.write("         D - \x1b[1mD\x1b[0misplay statistics\n");
  con.write("         F - \x1b[1mF\x1b[0mind a file in the database\n");
  con.write("         G - \x1b[1mG\x1b[0met a database from disk\n");
  con.write("         I - change \x1b[1mI\x1b[0mndexing disk drive\n");
  // The drive's letter, from the configuration file (a blank for none).
  std::string_view drive = ctx.settings.idxdrive;
  drive = drive.empty() ? " " : drive.substr(0, 1);
  con.printf("         L - \x1b[1mL\x1b[0mabel a disk on drive %s\n", con.shown(drive).c_str());
  con.write("         N - re\x1b[1mN\x1b[0mame a disk in the database\n");
  con.write("         O - change c\x1b[1mO\x1b[0mnfiguration info\n");
  con.write("         P - \x1b[1mP\x1b[0mrint (and sort)\n");
  con.write("         Q - \x1b[1mQ\x1b[0muit\n");
  con.write("         R - \x1b[1mR\x1b[0memove disk from database\n");
  con.write("         S - \x1b[1mS\x1b[0mort without printing (sets order for adding comments)\n");
  con.write("         V - List \x1b[1mV\x1b[0molumes in database\n");
  con.write("         W - \x1b[1mW\x1b[0mrite database to disk\n");
  con.write("         X - toggle e\x1b[1mX\x1b[0mpert mode (don't print this menu)\n");
}

// Runs the command of one key; kQuit when the user chose to leave.
After dispatch(Session& s, int key) {
  Context& ctx = s.ctx;
  for (const Command& c : kCommands) {
    if (c.key != key) continue;
    if (c.needs == Needs::kFile && ctx.db.nf == 0) {
      ctx.con().printf("%cNo files in database!\n", kBell);
      return After::kContinue;
    }
    if (c.needs == Needs::kDisk && ctx.db.nv == 0) {
      ctx.con().printf("%cNo disks in database!\n", kBell);
      return After::kContinue;
    }
    After after = c.run(s);
    check_tables(ctx);
    return after;
  }
  what(ctx);
  return After::kContinue;
}

}  // namespace

void menu_loop(Context& ctx) {
  Session session(ctx);
  Console& con = ctx.con();
  for (;;) {
    con.write("\n");
    if (!ctx.settings.expert) show_menu(ctx);
    warn_low_core(ctx);
    con.write("Enter option A,C,D,F,G,I,L,N,O,P,Q,R,S,V,W,X: ");
    // A function or cursor key is no command, taken whole: its scan code
    // must not run the command of a letter (the down arrow as P).
    int key = fold_key(read_key(con, Echo::kYes));
    con.write("\n");
    if (dispatch(session, key) == After::kQuit) return;
  }
}

void statistics(Context& ctx) {
  uint16_t left = ctx.core().core_left();
  Console& con = ctx.con();
  con.printf("\n%10d  files          (%d max)\n", ctx.db.nf, ctx.settings.maxfiles);
  con.printf("%10d  subdirectories (%d max)\n", ctx.db.ns, ctx.settings.maxsubdirs);
  con.printf("%10d  disks          (%d max)\n", ctx.db.nv, ctx.settings.maxdisks);
  if (left >= CoreMeter::kCap)
    con.write("More than 64K bytes of core remaining.\n");
  else
    con.printf("%10u  bytes of (contiguous) core remaining.\n", left);
}

bool quit(Context& ctx) {
  if (ctx.db.modified && ctx.db.nf > 0)
    ctx.con().printf("%cWarning: in core data has not been saved to disk\n", kBell);
  ctx.con().write("\nReturn to DOS (Y/N)? ");
  return getyn(ctx) == 'Y';
}

}  // namespace disklore
