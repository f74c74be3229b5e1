#include "shell/commands.h"

#include "comments/addcom.h"
#include "indexing/diskadd.h"
#include "indexing/setdrive.h"
#include "prompts/prompts.h"
#include "reports/listings.h"
#include "reports/sorting.h"
#include "shell/diskcmds.h"
#include "storage/getkat.h"
#include "storage/putkat.h"
#include "storage/setconf.h"

namespace disklore {

// Each command calls the routine of its subsystem. The ones not built yet
// answer as a key that is no command does.
void cmd_add(Session& s) {
  diskadd(s.ctx);
}
void cmd_comments(Session& s) {
  addcom(s.ctx, s.reports);
}
void cmd_find(Session& s) {
  dirlist(s.ctx, s.reports, 0);
}
void cmd_get(Session& s) {
  getkat(s.ctx);
}
void cmd_drive(Session& s) {
  setdrive(s.ctx);
}
void cmd_label(Session& s) {
  label_disk(s.ctx);
}
void cmd_rename(Session& s) {
  rename_disk(s.ctx);
}
void cmd_config(Session& s) {
  setconf(s.ctx, SetconfMode::kMenu);
}
void cmd_print(Session& s) {
  dirlist(s.ctx, s.reports, 1);
}
void cmd_remove(Session& s) {
  remove_disks(s.ctx);
}
void cmd_sort(Session& s) {
  sortfiles(s.ctx, s.reports.sortkeys);  // the order is all S leaves; its result does not matter
}
void cmd_volumes(Session& s) {
  vollist(s.ctx);
}
void cmd_write(Session& s) {
  putkat(s.ctx);
}

}  // namespace disklore
