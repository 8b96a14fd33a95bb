/*
 * Runs one silent print on the print worker's webview. After a settle pause it queries the
 * environment's newer interfaces, builds print settings from the job, starts printing with a
 * completion handler, and polls the shared completion until it reports success or failure or the
 * deadline passes. Each failure becomes error text prefixed with the interface it came from. The
 * outcome is stored in the job's slot.
 */
#include "src/commands/print/webview2_print.h"

#include <algorithm>
#include <memory>
#include <string>

#include "framework/panic.h"
#include "src/commands/print/print_completion.h"

namespace velmorika {
namespace {

std::string call_text(const fw::PrintCallError& error) { return fw::print_call_error_text(error); }

// A query that succeeds without an interface counts as "no such interface".
template <class T>
fw::Result<T> queried(const std::string& prefix, fw::PrintQuery<T> answer) {
  if (!answer) return fw::error(prefix + call_text(answer.error()));
  if (!*answer) return fw::error(prefix + call_text({fw::kPrintNoInterface, ""}));
  return *answer;
}

fw::Status set(fw::PrintCall call) {
  if (!call) return fw::error(call_text(call.error()));
  return {};
}

// Rows 1 to 12 of the settings, in their order; margins only with a margin.
fw::Status apply_settings(const PrintJob& job, fw::PrintSettings& settings) {
  // TRY stops the sequence at the first setter that fails, leaves the later settings unapplied and
  // returns that call's error text.
  TRY(set(settings.put_should_print_backgrounds(true)));
  TRY(set(settings.put_should_print_header_and_footer(false)));
  auto settings2 = TRY(queried("PrintSettings2: ", settings.query_settings2()));
  // When the job has no printer, the name is left unset and the engine chooses.
  if (job.printer) TRY(set(settings2->put_printer_name(*job.printer)));
  TRY(set(settings.put_orientation(fw::PrintOrientation::portrait)));
  TRY(set(settings2->put_color_mode(fw::PrintColorMode::color)));
  TRY(set(settings2->put_media_size(fw::PrintMediaSize::custom)));
  TRY(set(settings.put_page_width(job.width)));
  TRY(set(settings.put_page_height(job.height)));
  if (!job.margin) return {};
  // Negative margins are clamped to zero: -3 becomes 0 on all four sides, while 5 sets 5 on each.
  const double m = std::max(*job.margin, 0.0);
  TRY(set(settings.put_margin_top(m)));
  TRY(set(settings.put_margin_bottom(m)));
  TRY(set(settings.put_margin_left(m)));
  return set(settings.put_margin_right(m));
}

// Polls the completion: the first look at once, then every 100 ms until
// the deadline has strictly passed.
PrintOutcome wait_for_completion(PrintCompletion& completion, const PrintJob& job,
                                 fw::LoopPause& pause) {
  const auto deadline = pause.now() + kPrintDeadline;
  for (;;) {
    auto value = completion.take();
    if (std::holds_alternative<PrintFinished>(value)) return print_succeeded(job.printer);
    if (auto* failed = std::get_if<PrintFailed>(&value)) return fw::error(failed->text);
    // The deadline test comes after the take, so a report that arrives just before the deadline
    // still wins. With 100 ms polls, the wait can run past 15 s by about one pause.
    if (pause.now() > deadline) return fw::error("Timed out waiting for the printer");
    pause.pause(kPrintPollPause);
  }
}

PrintOutcome run_job(const PrintJob& job, fw::CoreWebView& core, fw::PrintEnvironment& environment,
                     fw::LoopPause& pause) {
  pause.pause(kPrintSettlePause);  // the document goes on loading meanwhile

  auto environment6 = TRY(queried("Environment6: ", environment.query_environment6()));
  auto settings = TRY(queried("CreatePrintSettings: ", environment6->create_print_settings()));
  TRY(apply_settings(job, *settings));

  // The completion is held by shared pointer because the handler keeps its own reference while the
  // loop below reads the same object.
  auto completion = std::make_shared<PrintCompletion>();
  auto handler = make_print_completed_handler(completion);

  auto printing = TRY(queried("CoreWebView2 2.0.17+ (Print): ", core.query_printing()));
  if (auto started = printing->print(*settings, std::move(handler)); !started)
    return fw::error("Print: " + call_text(started.error()));

  return wait_for_completion(*completion, job, pause);
}

}  // namespace

void webview2_print(PrintJob job, fw::PrintController& controller,
                    fw::PrintEnvironment& environment, fw::LoopPause& pause) {
  std::shared_ptr<fw::CoreWebView> core = controller.core_webview();
  // A print worker without a core webview ends the process instead of returning an error.
  if (!core) fw::fatal_exit("failed to get CoreWebView2 from the print worker");
  job.outcome->store(run_job(job, *core, environment, pause));
}

}  // namespace velmorika
