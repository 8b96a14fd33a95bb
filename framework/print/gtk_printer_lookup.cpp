/*
 * Asks GTK's print backends for one printer asynchronously and pumps the main context until it is
 * found, every backend has listed, or the bound passes. The search state lives in a shared Search
 * so the enumeration callbacks stay valid after the caller returns.
 */
#include "framework/print/gtk_printer_lookup.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <memory>
#include <optional>
#include <string>

#include "framework/loop_wait.h"

namespace fw {
namespace {

// Shared by the caller and GTK's enumeration, which may outlive the wait.
struct Search {
  std::optional<std::string> name;  // none: the default printer
  bool found = false;
  bool is_virtual = false;
  bool listed = false;  // every backend has listed its printers
};

gboolean on_printer(GtkPrinter* printer, gpointer data) {
  auto& search = **static_cast<std::shared_ptr<Search>*>(data);
  // Returning TRUE stops the enumeration, and after a match every later printer is skipped.
  if (search.found) return TRUE;
  const bool match = search.name ? *search.name == gtk_printer_get_name(printer)
                                 : gtk_printer_is_default(printer) != FALSE;
  if (!match) return FALSE;
  search.found = true;
  search.is_virtual = gtk_printer_is_virtual(printer) != FALSE;
  return TRUE;  // found: stop
}

void on_search_end(gpointer data) {
  auto* held = static_cast<std::shared_ptr<Search>*>(data);
  (*held)->listed = true;
  // Drops the enumeration's own reference; the Search lives until both this and the caller let go.
  delete held;
}

}  // namespace

GtkPrinterFound find_gtk_printer(const char* name, std::chrono::milliseconds bound) {
  auto search = std::make_shared<Search>();
  if (name) search->name = name;
  gtk_enumerate_printers(on_printer, new std::shared_ptr<Search>(search), on_search_end, FALSE);

  iterate_main_context_until(bound, [&] { return search->found || search->listed; });
  if (!search->found) return GtkPrinterFound::none;
  return search->is_virtual ? GtkPrinterFound::virtual_printer : GtkPrinterFound::print_queue;
}

}  // namespace fw
