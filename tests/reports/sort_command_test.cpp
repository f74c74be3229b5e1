#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/dialogue_texts.h"
#include "shell/program.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

const std::string kPrompt = "Enter option A,C,D,F,G,I,L,N,O,P,Q,R,S,V,W,X: ";

void run_menu(TestPlatform& t) {
  t.ctx.settings.expert = 1;
  try {
    menu_loop(t.ctx);
  } catch (const ScriptEnded&) {
  }
}

std::vector<uint16_t> order_of(const Database& db) {
  return {db.fileorder.begin(), db.fileorder.begin() + db.nf};
}

TEST(SortCommand, SortsAndTheOrderStaysForTheNextCommands) {
  // Newest first, then the list 0, which leaves that order as it is.
  TestPlatform t("S-6<ret>S0<ret>");
  t.make_tables();
  build_rich(t.ctx);
  run_menu(t);
  EXPECT_EQ(t.out(), "\n" + kPrompt + "S\n" + kSortMenu + "\x1b[K-6\nSorting...\n" + "\n" +
                         kPrompt + "S\n" + kSortMenu + "\x1b[K0\n" + "\n" + kPrompt);
  EXPECT_EQ(order_of(t.ctx.db), (std::vector<uint16_t>{3, 2, 1, 6, 4, 5, 0}));
  EXPECT_FALSE(t.ctx.db.modified) << "the order is not saved";
}

TEST(SortCommand, AnAbandonedSortGoesBackToTheMenu) {
  TestPlatform t("S<ret>S9<ret>");
  t.make_tables();
  build_rich(t.ctx);
  std::vector<uint16_t> before = order_of(t.ctx.db);
  run_menu(t);
  EXPECT_EQ(t.out(), "\n" + kPrompt + "S\n" + kSortMenu + "\n" + "\n" + kPrompt + "S\n" +
                         kSortMenu + "\x1b[K9\n\aIllegal sort option 9\n" + "\n" + kPrompt);
  EXPECT_EQ(order_of(t.ctx.db), before);
}

}  // namespace
}  // namespace disklore::test
