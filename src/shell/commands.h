#pragma once
// The menu's commands that live in other subsystems, as the menu calls them.

#include "shell/session.h"

namespace disklore {

void cmd_add(Session& s);       // A: add disks
void cmd_comments(Session& s);  // C: the add-comments screen
void cmd_find(Session& s);      // F: find files (to the screen, unsorted)
void cmd_get(Session& s);       // G: load a database
void cmd_drive(Session& s);     // I: the indexing drive
void cmd_label(Session& s);     // L: label a disk
void cmd_rename(Session& s);    // N: rename a disk
void cmd_config(Session& s);    // O: the configuration dialogue
void cmd_print(Session& s);     // P: sort, then print
void cmd_remove(Session& s);    // R: remove disks
void cmd_sort(Session& s);      // S: sort without printing
void cmd_volumes(Session& s);   // V: list the volumes
void cmd_write(Session& s);     // W: save the database

}  // namespace disklore
