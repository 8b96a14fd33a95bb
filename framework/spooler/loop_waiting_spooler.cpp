/*
 * Each Spooler call here copies what it needs into a lambda and hands it to off_the_loop, which
 * runs it on a detached thread and dispatches the default main context until it returns or bound_
 * passes. The thread and the waiter share one Outcome, so either may finish first. On timeout each
 * call returns a fixed answer: no default printer, or the no_answer error for the rest.
 */
#include "framework/spooler/loop_waiting_spooler.h"

#include <glib.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "framework/loop_wait.h"

namespace fw {
namespace {

// What a call's thread leaves for the caller, who may have stopped waiting.
template <class R>
struct Outcome {
  // Guards value: written once by the call's thread, read by the waiter's predicate on every
  // dispatch step.
  std::mutex mutex;
  std::optional<R> value;
};

// Runs `call` on its own thread and dispatches the default main context
// until it has returned or `bound` has passed; then the call is left to end
// on its own (it holds everything it uses) and `timed_out` is the answer.
template <class R, class F>
R off_the_loop(F call, R timed_out, std::chrono::milliseconds bound) {
  GMainContext* context = g_main_context_default();
  // Another thread owns the context, so it cannot be dispatched here; the call then runs in place
  // with no bound.
  if (!g_main_context_acquire(context)) return call();
  // Shared so that a thread that outlives the wait still has somewhere to put its value.
  auto outcome = std::make_shared<Outcome<R>>();
  std::thread([outcome, call = std::move(call), context]() mutable {
    R value = call();
    {
      std::lock_guard lock(outcome->mutex);
      outcome->value.emplace(std::move(value));
    }
    // Wakes a dispatch waiting in this context so the predicate is checked promptly.
    g_main_context_wakeup(context);
  }).detach();

  std::optional<R> result;
  iterate_main_context_until(bound, [&] {
    std::lock_guard lock(outcome->mutex);
    // The value is moved out once; from then on the predicate answers true and the iteration ends.
    if (outcome->value) result.emplace(std::move(*outcome->value));
    return result.has_value();
  });
  // Released on both the answer and the timeout path, since it was acquired above.
  g_main_context_release(context);
  return result ? std::move(*result) : std::move(timed_out);
}

template <class R>
R no_answer() {
  // The timeout answer for every call that returns a Result or Status.
  return error("the print server did not answer");
}

}  // namespace

std::optional<std::string> LoopWaitingSpooler::default_printer() {
  // A timeout here reads the same as having no default printer.
  return off_the_loop([inner = inner_] { return inner->default_printer(); },
                      std::optional<std::string>(), bound_);
}

Result<std::vector<PrinterRecord>> LoopWaitingSpooler::enum_printers() {
  using R = Result<std::vector<PrinterRecord>>;
  return off_the_loop([inner = inner_]() -> R { return inner->enum_printers(); }, no_answer<R>(),
                      bound_);
}

Result<PrinterHandle> LoopWaitingSpooler::open_printer(std::string_view name) {
  using R = Result<PrinterHandle>;
  // The name is copied into a string because the caller's view may be gone while a late thread
  // still runs.
  return off_the_loop(
      [inner = inner_, name = std::string(name)]() -> R { return inner->open_printer(name); },
      no_answer<R>(), bound_);
}

Result<std::uint32_t> LoopWaitingSpooler::start_doc_printer(PrinterHandle printer,
                                                            const DocInfo& doc) {
  using R = Result<std::uint32_t>;
  // doc is captured by value for the same reason.
  return off_the_loop(
      [inner = inner_, printer, doc]() -> R { return inner->start_doc_printer(printer, doc); },
      no_answer<R>(), bound_);
}

Status LoopWaitingSpooler::start_page_printer(PrinterHandle printer) {
  return off_the_loop(
      [inner = inner_, printer]() -> Status { return inner->start_page_printer(printer); },
      no_answer<Status>(), bound_);
}

Result<std::size_t> LoopWaitingSpooler::write_printer(PrinterHandle printer,
                                                      std::span<const std::uint8_t> bytes) {
  using R = Result<std::size_t>;
  // The bytes are copied too; the caller's span may no longer exist when a late thread writes
  // them.
  return off_the_loop(
      [inner = inner_, printer, bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end())]()
          -> R { return inner->write_printer(printer, bytes); },
      no_answer<R>(), bound_);
}

Status LoopWaitingSpooler::end_page_printer(PrinterHandle printer) {
  return off_the_loop(
      [inner = inner_, printer]() -> Status { return inner->end_page_printer(printer); },
      no_answer<Status>(), bound_);
}

Status LoopWaitingSpooler::end_doc_printer(PrinterHandle printer) {
  return off_the_loop(
      [inner = inner_, printer]() -> Status { return inner->end_doc_printer(printer); },
      no_answer<Status>(), bound_);
}

Status LoopWaitingSpooler::close_printer(PrinterHandle printer) {
  return off_the_loop(
      [inner = inner_, printer]() -> Status { return inner->close_printer(printer); },
      no_answer<Status>(), bound_);
}

}  // namespace fw
