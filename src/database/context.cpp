#include "database/context.h"

#include <cstdlib>
#include <string>

namespace disklore {

void check_tables([[maybe_unused]] Context& ctx) {
#if DISKLORE_CHECK_INVARIANTS
  std::string why;
  if (ctx.db.has_tables() && !check_invariants(ctx.db, &why))
    ctx.platform.process.exit(70, "disklore: database invariant broken: " + why + "\n");
#endif
}

}  // namespace disklore

namespace disklore {

void fatal_alloc(Context& ctx) {
  ctx.platform.process.exit(7, "ALLOC\n");
  std::abort();  // exit() does not return
}

void fatal_abort(Context& ctx, std::string_view message) {
  std::string text = "\nABORT:- ";
  text += message;
  text += "\n";
  ctx.platform.process.exit(255, text);
  std::abort();
}

}  // namespace disklore
