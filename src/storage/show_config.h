#pragma once
// The configuration as the dialogue shows it.

#include "database/context.h"

namespace disklore {

void show_config(Context& ctx);

}  // namespace disklore
