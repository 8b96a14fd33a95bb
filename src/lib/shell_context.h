#pragma once
// The application context of the shell: the configuration's context with the
// access policy granting exactly the commands of the shell's table.
#include "config/app_context.h"

namespace velmorika {

fw::Context shell_app_context(fw::BrotliAssets::Map assets);

}  // namespace velmorika
