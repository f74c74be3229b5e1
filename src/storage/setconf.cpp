#include "storage/setconf.h"

#include <algorithm>
#include <string>

#include "patterns/fnparse.h"
#include "prompts/prompts.h"
#include "storage/complete_name.h"
#include "storage/config_file.h"
#include "storage/setdrive.h"
#include "storage/show_config.h"

namespace disklore {

namespace {

constexpr uint16_t kNameSize = 60;

struct Limits {
  uint16_t maxfiles = 0, maxdisks = 0, maxsubdirs = 0;
  friend bool operator==(const Limits&, const Limits&) = default;
};

Limits limits_of(const Settings& s) {
  return {s.maxfiles, s.maxdisks, s.maxsubdirs};
}

// A typed number as a 16-bit setting: below 0 counts as 0, above 65534 as
// 65534 (a word of 65535 cannot be stored in the configuration file).
uint16_t as_setting(int32_t v) {
  return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 0xFFFE));
}

// A size limit: at most 16379, and at least 1 so that every table exists
// and the subdirectory table has room for "Root".
uint16_t ask_limit(Context& ctx, const char* question, uint16_t current, bool say_limited) {
  ctx.con().write(question);
  uint16_t v = as_setting(getnum(ctx, current));
  if (v > kLimitMax) {
    v = kLimitMax;
    if (say_limited) ctx.con().printf("Limited to %d\n", kLimitMax);
  }
  return std::max<uint16_t>(v, 1);
}

char ask_yn(Context& ctx, const char* question) {
  ctx.con().write(question);
  return getyn(ctx);
}

std::string ask_config_name(Context& ctx) {
  ctx.con().write("Enter configuration file name (default is DISKLORE.CNF): ");
  Line typed = getname(ctx, kNameSize);
  return complete_name(typed ? *typed : std::string(), kDefaultConfig);
}

void ask_exceptions(Context& ctx) {
  ctx.con().write("Enter new exception list (one per line)\n");
  std::vector<ExceptionEntry>& list = ctx.settings.exceptions;
  list.clear();
  while (list.size() < kMaxExceptions) {
    ExceptionEntry e;
    if (fnparse(ctx, &e.name, &e.ext) != 0) break;
    list.push_back(std::move(e));
  }
}

// The questions, in order; false when the user keeps the exceptions list.
bool ask_changes(Context& ctx) {
  Settings& s = ctx.settings;
  setdrive(ctx);
  s.maxfiles = ask_limit(ctx, "Enter max number of files", s.maxfiles, true);
  s.maxdisks = ask_limit(ctx, "Enter max number of disks", s.maxdisks, false);
  s.maxsubdirs = ask_limit(ctx, "Enter max number of subdirectories", s.maxsubdirs, false);
  s.makebak = ask_yn(ctx, "Do you want to create .BAK files? ");
  ctx.con().write("Enter printer width (columns)");
  s.prwidth = as_setting(getnum(ctx, s.prwidth));
  ctx.con().write("Enter lines per page on printer");
  s.prlines = as_setting(getnum(ctx, s.prlines));
  s.oneline = ask_yn(ctx, "Print all info on the same line if possible? ");
  s.pagepause = ask_yn(ctx, "Pause at end of page? ");
  s.nocomments = ask_yn(ctx, "Skip printing comments and categories? ");
  s.expert = ask_yn(ctx, "Start in expert mode (menu display off)? ") == 'Y' ? 1 : 0;
  return ask_yn(ctx, "Do you want to change the exception list? ") == 'Y';
}

// Steps 8 to 10: the limits applied, erasing the database in core when the
// user agrees.
void apply_limits(Context& ctx, SetconfMode mode, const Limits& before) {
  Settings& s = ctx.settings;
  bool changed = limits_of(s) != before;
  if (ctx.db.nv > 0 && changed) {
    ctx.con().write(
        "\nSize limits cannot be changed with a database in core.\n"
        "Do you want to erase data in core? ");
    if (getyn(ctx) == 'N') {
      s.maxfiles = before.maxfiles;
      s.maxdisks = before.maxdisks;
      s.maxsubdirs = before.maxsubdirs;
      changed = false;
    }
  }
  if (!changed) return;
  if (mode == SetconfMode::kMenu) {
    freeall(ctx.db, ctx.con());
    release_tables(ctx.db);
  }
  if (!create_tables(ctx.db, ctx.core(), s.maxfiles, s.maxdisks, s.maxsubdirs))
    fatal_abort(ctx, "Out of memory in configuration routine");
}

}  // namespace

void setconf(Context& ctx, SetconfMode mode) {
  Limits before = limits_of(ctx.settings);
  if (mode == SetconfMode::kStartup) {
    // No tables yet: whatever the limits, they are made below.
    before = Limits{};
    ctx.settings = Settings{};
    getconf(ctx, kDefaultConfig);
  }
  for (;;) {
    show_config(ctx);
    if (ask_yn(ctx, "\nDo you want to make any changes or read in a configuration file? ") == 'N')
      break;
    if (ask_yn(ctx, "\nRead a configuration file? ") == 'Y') {
      getconf(ctx, ask_config_name(ctx));
      continue;
    }
    if (ask_changes(ctx)) ask_exceptions(ctx);
  }
  apply_limits(ctx, mode, before);
  if (ask_yn(ctx, "Do you want to save configuration info? ") == 'Y')
    putconf(ctx, ask_config_name(ctx));
}

}  // namespace disklore
