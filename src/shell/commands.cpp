#include "shell/commands.h"

#include "indexing/diskadd.h"
#include "indexing/setdrive.h"
#include "shell/diskcmds.h"
#include "prompts/prompts.h"
#include "storage/getkat.h"
#include "storage/putkat.h"
#include "storage/setconf.h"

namespace disklore {

// Each command calls the routine of its subsystem. The ones not built yet
// answer as a key that is no command does.
void cmd_add(Context& ctx) {
  diskadd(ctx);
}
void cmd_comments(Context& ctx) {
  what(ctx);
}
void cmd_find(Context& ctx) {
  what(ctx);
}
void cmd_get(Context& ctx) {
  getkat(ctx);
}
void cmd_drive(Context& ctx) {
  setdrive(ctx);
}
void cmd_label(Context& ctx) {
  label_disk(ctx);
}
void cmd_rename(Context& ctx) {
  rename_disk(ctx);
}
void cmd_config(Context& ctx) {
  setconf(ctx, SetconfMode::kMenu);
}
void cmd_print(Context& ctx) {
  what(ctx);
}
void cmd_remove(Context& ctx) {
  remove_disks(ctx);
}
void cmd_sort(Context& ctx) {
  what(ctx);
}
void cmd_volumes(Context& ctx) {
  what(ctx);
}
void cmd_write(Context& ctx) {
  putkat(ctx);
}

}  // namespace disklore
