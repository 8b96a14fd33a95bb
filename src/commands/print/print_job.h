#pragma once
// What print_html hands to the print job, and where the job leaves its
// outcome for print_html to take once the job has ended.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "framework/result.h"
#include "src/commands/print/print_result.h"

namespace velmorika {

using PrintOutcome = fw::Result<PrintResult>;

class PrintOutcomeSlot {
 public:
  // Replaces whatever the slot held.
  void store(PrintOutcome outcome) {
    std::lock_guard lock(mutex_);
    value_ = std::move(outcome);
  }
  // Takes the outcome out; none when the job never ran.
  std::optional<PrintOutcome> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<PrintOutcome> value_;
};

struct PrintJob {
  std::optional<double> margin;  // inches, all four sides; finite and not negative
  std::optional<std::string> printer;
  std::shared_ptr<PrintOutcomeSlot> outcome;
  double width = 0;   // inches
  double height = 0;  // inches
};

}  // namespace velmorika
