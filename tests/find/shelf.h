#pragma once
// A small shelf of catalogues written by the program's own writer: WORK
// and GAMES (both with a disk named WORK), and the bytes of a version 1
// catalogue, for the find and F to be put side by side.

#include <string>

#include "platform/clock.h"
#include "storage/write_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {

inline std::string catalogue_bytes(void (*build)(Context&)) {
  TestPlatform t;
  t.make_tables();
  build(t.ctx);
  MemoryFiles files;
  {
    auto out = files.open("DB", OpenMode::kWriteBinary);
    if (!write_database(t.ctx.db, *out)) return std::string();
  }
  return *files.get("DB");
}

inline void build_work(Context& ctx) {
  add_disk(ctx, "WORK       ", 362496, 1024, 4, 1, pack_date(1991, 3, 15), 'Y');
  add_disk(ctx, "WORK2      ", 362496, 2048, 2, 0, pack_date(1991, 3, 16), 'N');
  add_subdir(ctx, "\\GAMES", 0);
  add_file(ctx, {"COMMAND", "COM", pack_date(1991, 3, 1), pack_time(5, 0, 0), 47845, 0, 0,
                 std::nullopt, "SYSTEM"});
  add_file(ctx, {"GAMEONE", "EXE", pack_date(1990, 1, 15), pack_time(23, 59, 58), 100000, 0, 1,
                 "a fun game", "GAMES"});
  add_file(ctx, {"README", "", pack_date(1991, 12, 31), pack_time(10, 30, 0), 1234, 0, 0,
                 std::nullopt, std::nullopt});
  add_file(ctx, {"NOTES", "TXT", pack_date(1985, 7, 3), pack_time(10, 31, 20), 77, 0, 1,
                 "Letters to Fun people", "LETTERS"});
  add_file(ctx,
           {"GAMETWO", "COM", pack_date(1992, 6, 1), pack_time(0, 0, 0), 5000, 1, 0, "", "games"});
  add_file(ctx, {"PLAY", "BAT", pack_date(1990, 1, 15), pack_time(23, 59, 58), 100, 1, 0,
                 "starts the GAME", std::nullopt});
}

// The same disk name as in WORK, and a copy of GAMEONE.EXE.
inline void build_games(Context& ctx) {
  add_disk(ctx, "WORK       ", 1457664, 4096, 2, 2, pack_date(1993, 1, 2), 'N');
  add_disk(ctx, "ARCADE     ", 1457664, 8192, 1, 0, pack_date(1993, 1, 3), 'N');
  add_subdir(ctx, "\\GAMES", 0);
  add_subdir(ctx, "\\GAMES\\OLD", 0);
  add_file(ctx, {"GAMEONE", "EXE", pack_date(1990, 1, 15), pack_time(23, 59, 58), 100000, 0, 2,
                 std::nullopt, "GAMES"});
  add_file(ctx, {"GAMEOLD", "EXE", pack_date(1988, 2, 29), pack_time(12, 0, 0), 64000, 0, 1,
                 "the first fun one", std::nullopt});
  add_file(ctx, {"PACMAN", "COM", pack_date(1991, 3, 1), pack_time(5, 0, 0), 47845, 1, 0, "yellow",
                 "GAMES"});
}

// Version 1: no category marker after a file's comment.
inline std::string version1_bytes() {
  std::string b = "DISKLORE\n1.00\n";
  auto word = [&](uint16_t w) {
    b.push_back(static_cast<char>(w & 0xFF));
    b.push_back(static_cast<char>(w >> 8));
  };
  auto dword = [&](uint32_t d) {
    word(static_cast<uint16_t>(d & 0xFFFF));
    word(static_cast<uint16_t>(d >> 16));
  };
  word(1), word(1), word(2);
  b += "OLDDISK    ";
  dword(362496), dword(0), word(2), word(0), word(pack_date(1987, 5, 1));
  b += "N";
  word(0);
  b += "Root\n";
  auto file = [&](std::string_view name, std::string_view ext, uint32_t size, const char* comment) {
    std::string n(name), e(ext);
    n.resize(9, '\0');
    e.resize(4, '\0');
    b += n + e;
    word(pack_date(1987, 4, 30)), word(pack_time(8, 0, 0)), dword(size), word(0), word(0);
    if (comment)
      b += std::string("C") + comment + "\n";
    else
      b += " ";
  };
  file("GAMEV1", "BAS", 3000, "an old FUN game");
  file("WORDS", "DOC", 700, nullptr);
  return b;
}

}  // namespace disklore::test
