// Compiled against the configuration's include root only, this must not
// build: the configuration cannot name a header of the shell.
#include "config/app_context.h"
#include "src/lib/command_table.h"
