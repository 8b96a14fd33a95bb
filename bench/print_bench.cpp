// Label printing latency with the real engine: WebKitGTK on a private Xvfb
// display prints through a private CUPS daemon to a fake network printer.
// Times how long print_label holds the event loop and how long until the
// document's bytes reach the printer. Prints a small table of milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/builder.h"
#include "framework/spooler/cups_spooler.h"
#include "src/commands/print/print_commands.h"
#include "src/commands/print/print_worker_host.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/fake_printer.h"
#include "tests/support/latency_table.h"
#include "tests/support/virtual_display.h"

namespace {

using Clock = test_support::BenchClock;
using test_support::ms_since;
constexpr int kWarmUp = 2;
constexpr int kRuns = 15;

}  // namespace

int main() {
  // A hidden print view needs no window manager.
  test_support::VirtualDisplay display({.window_manager = false, .session_bus = false});
  display.use_in_this_process();
  test_support::CupsDaemon cups;
  cups.use_in_this_process();
  test_support::FakePrinter printer;
  cups.add_queue("Labels", printer.device_uri());
  cups.set_default("Labels");

  auto app = fw::Builder().build(fw::Context{});
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 1;
  }
  velmorika::use_print_worker_host(*app, velmorika::make_gtk_print_worker_host(
                                             std::make_shared<fw::CupsSpooler>(cups.server())));

  std::vector<double> call, delivered;
  for (int i = 0; i < kWarmUp + kRuns; ++i) {
    const std::string html = "<p>Label " + std::to_string(i) + " Sourdough 750 g</p>";
    const auto start = Clock::now();
    const auto result =
        velmorika::print_label(*app, html, std::nullopt, std::nullopt, std::nullopt);
    const double returned = ms_since(start);
    const auto documents = printer.wait_for_documents(static_cast<std::size_t>(i) + 1);
    const double arrived = ms_since(start);
    if (!result || documents.size() != static_cast<std::size_t>(i) + 1) {
      std::fprintf(stderr, "run %d failed: %s\n", i,
                   result ? "no document arrived" : result.error().c_str());
      return 1;
    }
    if (i < kWarmUp) continue;
    call.push_back(returned);
    delivered.push_back(arrived);
  }

  test_support::print_latency_header("print_label over a private cupsd, " + std::to_string(kRuns) +
                                     " runs (ms)");
  test_support::print_latency_row("print_label returns", call, 1);
  test_support::print_latency_row("document bytes at the printer", delivered, 1);
  std::fflush(stdout);
  // GTK cannot be shut down cleanly; end here, after the daemon is gone.
  return 0;
}
