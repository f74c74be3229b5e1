#include <array>
#include <string>

#include "comments/addcom.h"
#include "indexing/diskadd.h"
#include "prompts/prompts.h"
#include "reports/listings.h"
#include "reports/sorting.h"
#include "shell/diskcmds.h"
#include "shell/program.h"
#include "shell/session.h"
#include "storage/getkat.h"
#include "storage/putkat.h"
#include "storage/setconf.h"
#include "storage/setdrive.h"

namespace disklore {

namespace {

enum class Needs { kNothing, kFile, kDisk };

enum class After { kContinue, kQuit };

// What follows a command's menu line: L names the indexing drive's letter.
enum class Tail { kNone, kDriveLetter };

// One command of the menu: its key, its menu line (after "X - "), what the
// database must hold for it, and its routine. The menu, the "Enter option"
// prompt and the dispatch are all made from this one table.
struct Command {
  char key;
  const char* line;
  Tail tail;
  Needs needs;
  After (*run)(Session&);
};

constexpr std::array kCommands{
    Command{'A', "\x1b[1mA\x1b[0mdd disks to database", Tail::kNone, Needs::kNothing,
            [](Session& s) {
              diskadd(s.ctx);
              return After::kContinue;
            }},
    Command{'C', "add or modify \x1b[1mC\x1b[0momments for files", Tail::kNone, Needs::kFile,
            [](Session& s) {
              addcom(s.ctx, s.reports);
              return After::kContinue;
            }},
    Command{'D', "\x1b[1mD\x1b[0misplay statistics", Tail::kNone, Needs::kNothing,
            [](Session& s) {
              statistics(s.ctx);
              return After::kContinue;
            }},
    Command{'F', "\x1b[1mF\x1b[0mind a file in the database", Tail::kNone, Needs::kFile,
            [](Session& s) {
              dirlist(s.ctx, s.reports, 0);
              return After::kContinue;
            }},
    Command{'G', "\x1b[1mG\x1b[0met a database from disk", Tail::kNone, Needs::kNothing,
            [](Session& s) {
              getkat(s.ctx);
              return After::kContinue;
            }},
    Command{'I', "change \x1b[1mI\x1b[0mndexing disk drive", Tail::kNone, Needs::kNothing,
            [](Session& s) {
              setdrive(s.ctx);
              return After::kContinue;
            }},
    Command{'L', "\x1b[1mL\x1b[0mabel a disk on drive ", Tail::kDriveLetter, Needs::kNothing,
            [](Session& s) {
              label_disk(s.ctx);
              return After::kContinue;
            }},
    Command{'N', "re\x1b[1mN\x1b[0mame a disk in the database", Tail::kNone, Needs::kDisk,
            [](Session& s) {
              rename_disk(s.ctx);
              return After::kContinue;
            }},
    Command{'O', "change c\x1b[1mO\x1b[0mnfiguration info", Tail::kNone, Needs::kNothing,
            [](Session& s) {
              setconf(s.ctx, SetconfMode::kMenu);
              return After::kContinue;
            }},
    Command{'P', "\x1b[1mP\x1b[0mrint (and sort)", Tail::kNone, Needs::kFile,
            [](Session& s) {
              dirlist(s.ctx, s.reports, 1);
              return After::kContinue;
            }},
    Command{'Q', "\x1b[1mQ\x1b[0muit", Tail::kNone, Needs::kNothing,
            [](Session& s) { return quit(s.ctx) ? After::kQuit : After::kContinue; }},
    Command{'R', "\x1b[1mR\x1b[0memove disk from database", Tail::kNone, Needs::kDisk,
            [](Session& s) {
              remove_disks(s.ctx);
              return After::kContinue;
            }},
    // The order is all S leaves; whether the user went on does not matter.
    Command{'S', "\x1b[1mS\x1b[0mort without printing (sets order for adding comments)",
            Tail::kNone, Needs::kFile,
            [](Session& s) {
              (void)sortfiles(s.ctx, s.reports.sortkeys);
              return After::kContinue;
            }},
    Command{'V', "List \x1b[1mV\x1b[0molumes in database", Tail::kNone, Needs::kDisk,
            [](Session& s) {
              vollist(s.ctx);
              return After::kContinue;
            }},
    Command{'W', "\x1b[1mW\x1b[0mrite database to disk", Tail::kNone, Needs::kFile,
            [](Session& s) {
              putkat(s.ctx);
              return After::kContinue;
            }},
    Command{'X', "toggle e\x1b[1mX\x1b[0mpert mode (don't print this menu)", Tail::kNone,
            Needs::kNothing,
            [](Session& s) {
              s.ctx.settings.expert = s.ctx.settings.expert ? 0 : 1;
              return After::kContinue;
            }},
};

void show_menu(Context& ctx) {
  Console& con = ctx.con();
  const char* lead = "Options: ";
  for (const Command& c : kCommands) {
    con.printf("%s%c - %s", lead, c.key, c.line);
    if (c.tail == Tail::kDriveLetter) {
      // The drive's letter, from the configuration file (a blank for none).
      std::string_view drive = ctx.settings.idxdrive;
      drive = drive.empty() ? " " : drive.substr(0, 1);
      con.show(drive);
    }
    con.write("\n");
    lead = "         ";
  }
}

// "Enter option A,C,D,...,X: ", the keys of the table in its order.
std::string option_prompt() {
  std::string prompt = "Enter option ";
  for (const Command& c : kCommands) {
    if (c.key != kCommands.front().key) prompt += ',';
    prompt += c.key;
  }
  return prompt + ": ";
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
  const std::string prompt = option_prompt();
  for (;;) {
    con.write("\n");
    if (!ctx.settings.expert) show_menu(ctx);
    warn_low_core(ctx);
    con.write(prompt);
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
