// Compiled against the framework's include root only, this must not build:
// the framework cannot name a header of the shell.
#include "framework/invoke.h"
#include "src/lib/invoke_handler.h"
