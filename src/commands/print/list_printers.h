#pragma once
// The list_printers command: the spooler's printers in its own order, the
// default one marked. Never fails: a spooler that cannot be asked gives an
// empty list.
#include <vector>

#include "framework/spooler/spooler.h"
#include "src/commands/print/printer_info.h"

namespace velmorika {

std::vector<PrinterInfo> list_printers(fw::Spooler& spooler);

}  // namespace velmorika
