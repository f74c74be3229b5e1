#include "indexing/setlabel.h"

#include "indexing/filedirx.h"
#include "prompts/prompts.h"

namespace disklore {

namespace {
constexpr uint16_t kNameSize = 12;  // 11 characters and the terminator
}  // namespace

Line setlabel(Context& ctx, std::string_view drive) {
  Console& con = ctx.con();
  con.write("Enter desired volume name: ");
  Line name = getname(ctx, kNameSize);
  if (!name) return name;
  *name = pad_name(*name);
  const char letter = drive_letter(drive);
  Line old = FILEDIRX_label(ctx, drive);
  if (old) {
    bool done = letter != 0 && ctx.platform.drives.rename_label(letter, *old, *name);
    old.reset();
    if (done) {
      con.write("Volume label changed\n");
      return name;
    }
    con.printf("%cUnable to change volume name\n", kBell);
    return Line();
  }
  // Core ran out while the old label was read ("Out of memory in FILEDIRX"):
  // a disk that has a label must never be given a second one.
  if (letter != 0 && ctx.platform.drives.read_label(letter)) return Line();
  if (letter != 0 && ctx.platform.drives.create_label(letter, *name)) {
    con.write("New volume label written\n");
    return name;
  }
  con.write("Unable to write volume name\n");
  return Line();
}

}  // namespace disklore
