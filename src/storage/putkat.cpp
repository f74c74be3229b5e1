#include "storage/putkat.h"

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

}  // namespace

void putkat(Context& ctx) {
  Console& con = ctx.con();
  Files& files = ctx.platform.files;
  con.write("\nName of output file (default DISKLORE.DIR): ");
  Line typed = getname(ctx, kNameSize);
  std::string output = complete_name(typed ? *typed : std::string(), kDefaultDatabase);
  typed.reset();
  std::string backup = complete_name(".BAK", output);
  const bool makebak = ctx.settings.makebak == 'Y';
  if (makebak && output == backup) {
    con.printf("%cYou don't really want to use .BAK as the file extension do you?\n", kBell);
    return;
  }
  Backup plan = Backup::kNone;
  const bool existed = files.exists(output);
  if (existed) {
    if (makebak) {
      plan = files.exists(backup) ? Backup::kEraseAndRename : Backup::kRename;
    } else {
      con.printf("File %s already exists, OK to overwrite it (Y/N)? ", output.c_str());
      if (getyn(ctx) != 'Y') return;
    }
  }
  std::string temp;
  const Written written = write_new(ctx, output, &temp);
  if (written == Written::kFailed) return;
  if (written == Written::kDevice) {
    // The output name is that device too, unless it held a file: then the
    // file was not written, and the old one and its .BAK stay untouched.
    if (existed) {
      con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, temp.c_str(),
                 output.c_str());
      return;
    }
    con.write("Written to disk\n");
    ctx.db.modified = false;
    return;
  }

  // The new file is safe under its temporary name; the backup steps follow.
  if (plan == Backup::kEraseAndRename) {
    if (!files.remove(backup)) {
      con.printf("%cUnable to erase old .BAK file, new file not saved\n", kBell);
      files.remove(temp);
      return;
    }
    con.write("Erasing old .BAK file\n");
  }
  if (plan != Backup::kNone) {
    if (!files.rename(output, backup)) {
      con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, output.c_str(),
                 backup.c_str());
      files.remove(temp);
      return;
    }
    con.printf("Old file renamed %s\n", backup.c_str());
  }
  if (!files.replace(temp, output)) {
    con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, temp.c_str(),
               output.c_str());
    // The old file back in its place; it is still the .BAK should that fail.
    if (plan != Backup::kNone) files.rename(backup, output);
    files.remove(temp);
    return;
  }
  con.write("Written to disk\n");
  ctx.db.modified = false;
}

}  // namespace disklore
