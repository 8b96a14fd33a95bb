#pragma once
// The silent print job: builds the engine's print settings from a PrintJob
// for the document of the print worker's webview, prints it without a
// dialog, waits for the engine's report (15 s at most) and leaves the
// outcome in the job's slot. Runs on the event-loop thread; its pauses keep
// that thread dispatching, so the document loads, the report arrives and
// other page calls are served while it waits.
#include <chrono>

#include "framework/print/loop_pause.h"
#include "framework/print/print_engine.h"
#include "src/commands/print/print_job.h"

namespace velmorika {

inline constexpr std::chrono::milliseconds kPrintSettlePause{600};
inline constexpr std::chrono::milliseconds kPrintPollPause{100};
inline constexpr std::chrono::seconds kPrintDeadline{15};

void webview2_print(PrintJob job, fw::PrintController& controller,
                    fw::PrintEnvironment& environment, fw::LoopPause& pause);

}  // namespace velmorika
