#include "storage/putkat.h"

#include <functional>
#include <optional>
#include <string>

#include "lineio/stream_io.h"
#include "prompts/prompts.h"
#include "storage/complete_name.h"
#include "storage/record_codec.h"
#include "storage/safe_save.h"
#include "storage/sum_file.h"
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
Written write_new(Context& ctx, const std::string& output, std::string* temp_out,
                  const std::function<bool(Stream&)>& write) {
  Files& files = ctx.platform.files;
  std::optional<TempFile> temp = create_temp(files, output);
  if (!temp) {
    ctx.con().printf("%cUnable to open file %s for output\n", kBell, output.c_str());
    return Written::kFailed;
  }
  *temp_out = temp->name;
  switch (write_temp(files, *temp, write)) {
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
  std::string sum_output, sum_backup;  // the checksums files of the two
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
  p.sum_output = sum_file_name(p.output);
  p.sum_backup = sum_file_name(p.backup);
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

// A checksums file never lies beside a catalogue it was not written with,
// however a save ends: the backup's old one goes before the old file
// becomes the backup, the old file's follows it right after, and with no
// backup the old one goes before the new file takes its place. False, the
// user told, when a file cannot go.
bool clear_sums(Context& ctx, const std::string& name) {
  Files& files = ctx.platform.files;
  if (!files.exists(name) || files.remove(name)) return true;
  ctx.con().printf("%cUnable to erase old %s, new file not saved\n", kBell, name.c_str());
  return false;
}

// The new checksums file takes its place beside the catalogue just put in
// place.
void put_sums_in_place(Context& ctx, const Plan& p, const std::string& sum_temp) {
  Files& files = ctx.platform.files;
  if (sum_temp.empty()) return;
  if (!files.replace(sum_temp, p.sum_output)) {
    ctx.con().printf("%cUnable to rename %s as %s, checksums not saved\n", kBell, sum_temp.c_str(),
                     p.sum_output.c_str());
    files.remove(sum_temp);
  }
}

// The new file, safe under its temporary name, takes the old one's place,
// which becomes the .BAK file as planned, and the checksums files go with
// them (the new one written under a temporary name of its own, or none);
// false, with the old catalogue where it was and the temporary files gone,
// when a step fails.
bool put_in_place(Context& ctx, const Plan& p, const std::string& temp,
                  const std::string& sum_temp) {
  Console& con = ctx.con();
  Files& files = ctx.platform.files;
  auto give_up = [&] {
    files.remove(temp);
    if (!sum_temp.empty()) files.remove(sum_temp);
    return false;
  };
  const bool backup = p.backup_step != Backup::kNone;
  if (!clear_sums(ctx, backup ? p.sum_backup : p.sum_output)) return give_up();
  if (p.backup_step == Backup::kEraseAndRename) {
    if (!files.remove(p.backup)) {
      con.printf("%cUnable to erase old .BAK file, new file not saved\n", kBell);
      return give_up();
    }
    con.write("Erasing old .BAK file\n");
  }
  bool sums_moved = false;
  if (backup) {
    if (!files.rename(p.output, p.backup)) {
      con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, p.output.c_str(),
                 p.backup.c_str());
      return give_up();
    }
    con.printf("Old file renamed %s\n", p.backup.c_str());
    if (files.exists(p.sum_output)) {
      if (!files.rename(p.sum_output, p.sum_backup)) {
        con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, p.sum_output.c_str(),
                   p.sum_backup.c_str());
        files.rename(p.backup, p.output);
        return give_up();
      }
      sums_moved = true;
    }
  }
  if (!files.replace(temp, p.output)) {
    con.printf("%cUnable to rename %s as %s, new file not saved\n", kBell, temp.c_str(),
               p.output.c_str());
    // The old files back in their place; they are still the .BAK's should
    // that fail.
    if (backup) files.rename(p.backup, p.output);
    if (sums_moved) files.rename(p.sum_backup, p.sum_output);
    return give_up();
  }
  put_sums_in_place(ctx, p, sum_temp);
  return true;
}

}  // namespace

void putkat(Context& ctx) {
  const std::optional<Plan> plan = plan_save(ctx);
  if (!plan) return;
  std::string temp;
  const Written written =
      write_new(ctx, plan->output, &temp, [&](Stream& s) { return write_database(ctx.db, s); });
  if (written == Written::kFailed) return;
  // The checksums go beside a file, never to a device.
  std::string sum_temp;
  const SumRecords records = records_of(ctx.db);
  if (written == Written::kFile && has_sums(records, ctx.db.sums) &&
      write_new(ctx, plan->sum_output, &sum_temp,
                [&](Stream& s) { return write_sums(records, ctx.db.sums, s); }) != Written::kFile) {
    ctx.platform.files.remove(temp);
    return;
  }
  if (written == Written::kDevice && plan->existed) {
    // The output name is that device too, unless it held a file: then the
    // file was not written, and the old one and its .BAK stay untouched.
    ctx.con().printf("%cUnable to rename %s as %s, new file not saved\n", kBell, temp.c_str(),
                     plan->output.c_str());
    return;
  }
  if (written == Written::kFile && !put_in_place(ctx, *plan, temp, sum_temp)) return;
  ctx.con().write("Written to disk\n");
  ctx.db.modified = false;
}

}  // namespace disklore
