#pragma once
// Which printer GTK will print to, asked with a time limit. The engine looks
// the printer up again itself when the print starts and waits for GTK's
// whole printer list when the printer is not in it yet, and a print system
// that has stopped answering never finishes that list: so the print starts
// only once the printer has been found here. GTK also lists a virtual file
// printer, which would write a file in the user's folder instead of
// printing; a silent print must never go there.
#include <chrono>

namespace fw {

// How long the lookup may take. GTK's own printers (the file printer) are
// listed at once and a running CUPS daemon answers in milliseconds, a loaded
// one within a second or two.
inline constexpr std::chrono::milliseconds kPrinterLookupBound{5000};

enum class GtkPrinterFound { print_queue, virtual_printer, none };

// GTK's printer of that name (its default printer when the name is null),
// compared as GTK will be given it. Asks GTK's print backends on the calling
// thread, which must own the default main context: it is dispatched
// meanwhile. none: not listed within `bound`, or not there at all.
GtkPrinterFound find_gtk_printer(const char* name,
                                 std::chrono::milliseconds bound = kPrinterLookupBound);

}  // namespace fw
