// Cash-drawer latency through a private CUPS daemon: how long kick_drawer
// holds the event loop, and how long until the pulse reaches the printer.
// Also times list_printers. Prints a small table of milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/spooler/cups_spooler.h"
#include "src/commands/print/kick_drawer.h"
#include "src/commands/print/list_printers.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/fake_printer.h"
#include "tests/support/latency_table.h"

namespace {

using Clock = test_support::BenchClock;
using test_support::ms_since;
// Warm-up runs are made and checked like the rest, but their times are dropped, so first-call
// set-up cost stays out of the table.
constexpr int kWarmUp = 3;
constexpr int kRuns = 40;

}  // namespace

int main() {
  test_support::CupsDaemon cups;
  test_support::FakePrinter printer;
  cups.add_queue("Drawer", printer.device_uri());
  cups.add_queue("Labels", "socket://127.0.0.1:9");
  fw::CupsSpooler spooler(cups.server());

  // Each vector ends with kRuns entries: time until kick_drawer returns, time until the printer
  // holds the run's document, and the list_printers time.
  std::vector<double> call, delivered, listing;
  // The exact bytes the printer should receive, compared against the newest document of each run.
  const std::string pulse(velmorika::kDrawerPulse.begin(), velmorika::kDrawerPulse.end());
  for (int i = 0; i < kWarmUp + kRuns; ++i) {
    const auto start = Clock::now();
    const auto result = velmorika::kick_drawer(spooler, "Drawer");
    const double returned = ms_since(start);
    // Each run adds one document, so run i waits for i + 1 in total; run 0 waits for the first.
    const auto documents = printer.wait_for_documents(static_cast<std::size_t>(i) + 1);
    const double arrived = ms_since(start);
    // A run fails if kick_drawer returned an error, the document count is off, or the newest
    // document is not the pulse.
    if (!result || documents.size() != static_cast<std::size_t>(i) + 1 ||
        documents.back() != pulse) {
      std::fprintf(stderr, "run %d failed: %s\n", i,
                   result ? "wrong bytes" : result.error().c_str());
      return 1;
    }
    const auto list_start = Clock::now();
    const auto printers = velmorika::list_printers(spooler);
    const double listed = ms_since(list_start);
    // Two queues were added above, "Drawer" and "Labels"; any other count ends the bench with
    // status 1 and no message.
    if (printers.size() != 2) return 1;
    if (i < kWarmUp) continue;
    call.push_back(returned);
    delivered.push_back(arrived);
    listing.push_back(listed);
  }

  test_support::print_latency_header("cash drawer over a private cupsd, " + std::to_string(kRuns) +
                                     " runs (ms)");
  test_support::print_latency_row("kick_drawer returns", call, 2);
  test_support::print_latency_row("pulse bytes at the printer", delivered, 2);
  test_support::print_latency_row("list_printers (2 queues)", listing, 2);
  return 0;
}
