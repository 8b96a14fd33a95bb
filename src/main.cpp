/*
 * Entry point: hands the process to run, which never returns.
 */
#include "src/lib/run.h"

int main() { velmorika::run(); }
