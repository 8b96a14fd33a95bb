#pragma once
// The user's default printer, shared by the print, printer-list and
// cash-drawer commands.
#include <optional>
#include <string>

#include "framework/spooler/spooler.h"

namespace velmorika {

// None when there is no default printer or the lookup failed; never fails.
std::optional<std::string> default_printer_name(fw::Spooler& spooler);

}  // namespace velmorika
