/*
 * Builds the shell's context from the given assets and the names in the command table.
 */
#include "src/lib/shell_context.h"

#include "src/lib/command_table.h"

namespace velmorika {

fw::Context shell_app_context(fw::BrotliAssets::Map assets) {
  return build_app_context(std::move(assets), kCommandNames);
}

}  // namespace velmorika
