#include "storage/setconf.h"

namespace disklore {

// Until the dialogue is built: the default settings and the tables at the
// default limits with "Root".
void setconf(Context& ctx, SetconfMode mode) {
  if (mode == SetconfMode::kMenu) return;
  ctx.settings = Settings{};
  if (!create_tables(ctx.db, ctx.core(), ctx.settings.maxfiles, ctx.settings.maxdisks,
                     ctx.settings.maxsubdirs))
    fatal_abort(ctx, "Out of memory in configuration routine");
}

}  // namespace disklore
