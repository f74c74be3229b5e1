#include "shell/diskcmds.h"

#include "database/diskdel.h"
#include "indexing/filedirx.h"
#include "indexing/setlabel.h"
#include "prompts/prompts.h"

namespace disklore {

namespace {

constexpr uint16_t kNameSize = 12;  // 11 characters and the terminator

// A disk name typed at a prompt, in the stored form; none for an empty line.
Line ask_name(Context& ctx, const char* question) {
  ctx.con().write(question);
  Line name = getname(ctx, kNameSize);
  if (name) *name = pad_name(*name);
  return name;
}

// A name right-aligned in the 11 places of a volume name, as "%11s" did
// before the name is mapped for the screen (which may lengthen it).
std::string right_aligned(const std::string& name) {
  return name.size() < 11 ? std::string(11 - name.size(), ' ') + name : name;
}

void remove_named(Context& ctx, const std::string& name11) {
  if (diskdel(ctx, name11, "deleted") == 0)
    ctx.con().printf("Volume %s not found in database\n",
                     ctx.con().shown(right_aligned(name11)).c_str());
}

}  // namespace

void rename_disk(Context& ctx) {
  Console& con = ctx.con();
  Line old = ask_name(ctx, "Enter old disk name: ");
  if (!old) return;
  int d = find_disk(ctx.db, *old);
  if (d < 0) {
    con.printf("\n%s not found in database!%c\n", con.shown(*old).c_str(), kBell);
    return;
  }
  Line now = ask_name(ctx, "Enter new disk name: ");
  if (!now) return;
  // Its own name included: two disks never share one.
  if (find_disk(ctx.db, *now) >= 0) {
    con.write("\nThat name already exists in the database!\n");
    return;
  }
  ctx.db.disk(static_cast<uint16_t>(d)).set_name(*now);
  con.printf("Name changed to %s in database.\n", con.shown(*now).c_str());
  ctx.db.modified = true;
}

void remove_disks(Context& ctx) {
  Console& con = ctx.con();
  for (;;) {
    con.write(
        "\nHit \x1b[1mSPACE\x1b[0m to read volume name from disk, \x1b[1mE\x1b[0m to enter by\n");
    con.write("hand, or \x1b[1mENTER\x1b[0m to return to main menu: ");
    int key = read_key(con, Echo::kYes);
    if (key >= 'a' && key <= 'z') key -= 32;
    con.write("\n");
    if (key == '\r') return;
    ctx.db.modified = true;
    if (key == ' ') {
      Line label = FILEDIRX_label(ctx, ctx.settings.idxpattern);
      if (!label)
        con.write("No volume name found\n");
      else
        remove_named(ctx, *label);
    } else if (key == 'E') {
      Line name = ask_name(ctx, "Enter name of volume to remove: ");
      if (name) remove_named(ctx, *name);
    } else {
      what(ctx);
      return;
    }
  }
}

void label_disk(Context& ctx) {
  Console& con = ctx.con();
  Line label = FILEDIRX_label(ctx, ctx.settings.idxpattern);
  if (!label)
    con.write("\nDisk is not labeled\n");
  else
    con.printf("\nVolume name: %s\n", con.shown(*label).c_str());
  label.reset();
  // The name written is not needed here and goes at once.
  setlabel(ctx, ctx.settings.idxdrive);
}

}  // namespace disklore
