#pragma once
// The menu's commands that live in other subsystems, as the menu calls them.

#include "database/context.h"

namespace disklore {

void cmd_add(Context& ctx);       // A: add disks
void cmd_comments(Context& ctx);  // C: the add-comments screen
void cmd_find(Context& ctx);      // F: find files (to the screen, unsorted)
void cmd_get(Context& ctx);       // G: load a database
void cmd_drive(Context& ctx);     // I: the indexing drive
void cmd_label(Context& ctx);     // L: label a disk
void cmd_rename(Context& ctx);    // N: rename a disk
void cmd_config(Context& ctx);    // O: the configuration dialogue
void cmd_print(Context& ctx);     // P: sort, then print
void cmd_remove(Context& ctx);    // R: remove disks
void cmd_sort(Context& ctx);      // S: sort without printing
void cmd_volumes(Context& ctx);   // V: list the volumes
void cmd_write(Context& ctx);     // W: save the database

}  // namespace disklore
