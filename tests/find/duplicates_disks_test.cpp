// The real disklore-find's --duplicates over copies on several disks of
// one catalogue, the usual case: a file's date and its time are both part
// of what makes two files the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/run_tool.h"
#include "find/shelf.h"
#include "support/copies_catalogue.h"

namespace disklore::test {
namespace {

TEST(FindDuplicates, CopiesOnSeveralDisksOfOneCatalogueWithTheirDateAndTime) {
  Scratch dir;
  dir.put("COPIES.DIR", catalogue_bytes(build_copies_catalogue));
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), DISKLORE_FIND_BINARY);
    args.emplace_back("COPIES.DIR");
    return dir.run(args);
  };
  const Ran csv = run({"--duplicates", "--csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(csv.out,
            "group,name,ext,size,date,time,copies,wasted,catalogue,disk,path\r\n"
            "1,GAME,EXE,5000,1993-06-10,14:20:30,3,10000,COPIES.DIR,A,\\\r\n"
            "1,GAME,EXE,5000,1993-06-10,14:20:30,3,10000,COPIES.DIR,B,\\GAMES\r\n"
            "1,GAME,EXE,5000,1993-06-10,14:20:30,3,10000,COPIES.DIR,C,\\\r\n"
            "2,DATE,TXT,300,1993-06-11,14:20:30,2,300,COPIES.DIR,B,\\GAMES\r\n"
            "2,DATE,TXT,300,1993-06-11,14:20:30,2,300,COPIES.DIR,C,\\\r\n"
            "3,TIME,TXT,200,1993-06-10,14:20:32,2,200,COPIES.DIR,B,\\GAMES\r\n"
            "3,TIME,TXT,200,1993-06-10,14:20:32,2,200,COPIES.DIR,C,\\\r\n");
  EXPECT_EQ(run({"--duplicates"}).out,
            "Catalogue  File name      Size     Last updated     Disk volume Subdirectory\n"
            "3 copies, 10000 bytes in the copies but one\n"
            "COPIES.DIR  GAME     EXE     5000   6/10/93  14:20:30  A           Root\n"
            "COPIES.DIR  GAME     EXE     5000   6/10/93  14:20:30  B           \\GAMES\n"
            "COPIES.DIR  GAME     EXE     5000   6/10/93  14:20:30  C           Root\n"
            "\n"
            "2 copies, 300 bytes in the copies but one\n"
            "COPIES.DIR  DATE     TXT      300   6/11/93  14:20:30  B           \\GAMES\n"
            "COPIES.DIR  DATE     TXT      300   6/11/93  14:20:30  C           Root\n"
            "\n"
            "2 copies, 200 bytes in the copies but one\n"
            "COPIES.DIR  TIME     TXT      200   6/10/93  14:20:32  B           \\GAMES\n"
            "COPIES.DIR  TIME     TXT      200   6/10/93  14:20:32  C           Root\n");
}

}  // namespace
}  // namespace disklore::test
