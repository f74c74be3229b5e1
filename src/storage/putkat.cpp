#include "storage/putkat.h"

#include <optional>
#include <string>

#include "lineio/stream_io.h"
#include "prompts/prompts.h"
#include "storage/complete_name.h"
#include "storage/record_codec.h"
#include "storage/safe_save.h"
#include "storage/write_database.h"

namespace disklore {

namespace {

constexpr uint16_t kNameSize = 60;

// What happens to the old file once the new one is written.
enum class Backup {
  kNone,            // no old file, or the user agreed to write over it
  kRename,          // the old file becomes the .BAK file
  kEraseAndRename,  // the old .BAK file goes first
};

// Where the new database went.
enum class Written {
  kFailed,  // reported; the temporary file removed again
  kFile,    // complete, on the medium and closed under the temporary name
  kDevice,  // the temporary name is a device (NUL, CON, PRN): the bytes went there
};

// Writes the database under a temporary name of its own. A device's name
// names it whatever its extension, so the temporary name is the output
// name's device itself and nothing remains to be put in place.
Written write_new(Context& ctx, const std::string& output, std::string* temp_out) {
  Files& files = ctx.platform.files;
  std::optional<TempFile> temp = create_temp(files, output);
  if (!temp) {
    ctx.con().printf("%cUnable to open file %s for output\n", kBell, output.c_str());
    return Written::kFailed;
  }
  *temp_out = temp->name;
  switch (write_temp(files, *temp, [&](Stream& s) { return write_database(ctx.db, s); })) {
    case TempWritten::kDone:
      return temp->device ? Written::kDevice : Written::kFile;
    case TempWritten::kWriteError:
      ctx.con().printf("%cError writing file\n", kBell);
      reset_disk_system();
      return Written::kFailed;
    case TempWritten::kCloseError:
      ctx.con().printf("%cError closing file\n", kBell);
      return Written::kFailed;
  }
  return Written::kFailed;
}

// The output file's name, completed from DISKLORE.DIR, and what to do with
// an old file of that name; none when the user stops (or typed .BAK).
struct Plan {
  std::string output, backup;
  Backup backup_step = Backup::kNone;
  bool existed = false;
};

std::optional<Plan> plan_save(Context& ctx) {
  Console& con = ctx.con();
  Files& files = ctx.platform.files;
  con.write("\nName of output file (default DISKLORE.DIR): ");
  Line typed = getname(ctx, kNameSize);
  Plan p;
  p.output = complete_name(typed ? *typed : std::string(), kDefaultDatabase);
  typed.reset();
  p.backup = complete_name(".BAK", p.output);
  const bool makebak = ctx.settings.makebak == 'Y';
  if (makebak && p.output == p.backup) {
    con.printf("%cYou don't really want to use .BAK as the file extension do you?\n", kBell);
    return std::nullopt;
  }
  p.existed = files.exists(p.output);
  if (p.existed) {
    if (makebak) {
      p.backup_step = files.exists(p.backup) ? Backup::kEraseAndRename : Backup::kRename;
    } else {
      con.printf("File %s already exists, OK to overwrite it (Y/N)? ", p.output.c_str());
      if (getyn(ctx) != 'Y') return std::nullopt;
    }
  }
  return p;
}

// The new file, safe under its temporary name, takes the old one's place,
// which becomes the .BAK file as planned; false, with the old file where it
// was and the temporary one gone, when a step fails.
bool put_in_place(Context& ctx, const Plan& p, const std::string& temp) {
  Console& con = ctx.con();
  Files& files = ctx.platform.files;
  if (p.backup_step == Backup::kEraseAndRename) {
    if (!files.remove(p.backup)) {
      con.printf("%cUnable to erase old .BAK file, new file not saved\n", kBell);
      files.remove(temp);
      return false;
    }
    con.write("Erasing old .BAK file\n");
  }
  if (p.backup_step != Backup::kNone) {
    if (!files.rename(p.output, p.backup)) {
      con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, p.output.c_str(),
                 p.backup.c_str());
      files.remove(temp);
      return false;
    }
    con.printf("Old file renamed %s\n", p.backup.c_str());
  }
  if (!files.replace(temp, p.output)) {
    con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, temp.c_str(),
               p.output.c_str());
    // The old file back in its place; it is still the .BAK should that fail.
    if (p.backup_step != Backup::kNone) files.rename(p.backup, p.output);
    files.remove(temp);
    return false;
  }
  return true;
}

}  // namespace

void putkat(Context& ctx) {
  const std::optional<Plan> plan = plan_save(ctx);
  if (!plan) return;
  std::string temp;
  const Written written = write_new(ctx, plan->output, &temp);
  if (written == Written::kFailed) return;
  if (written == Written::kDevice && plan->existed) {
    // The output name is that device too, unless it held a file: then the
    // file was not written, and the old one and its .BAK stay untouched.
    ctx.con().printf("%cUnable to rename %s as %s, new file not saved\n", kBell, temp.c_str(),
                     plan->output.c_str());
    return;
  }
  if (written == Written::kFile && !put_in_place(ctx, *plan, temp)) return;
  ctx.con().write("Written to disk\n");
  ctx.db.modified = false;
}

}  // namespace disklore
