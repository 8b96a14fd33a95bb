#pragma once
// Where the engine's report of a print lands: a cell shared by the print job
// (which polls it) and the completion handler (which writes it), and the
// handler itself, which reports at most once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "framework/print/print_engine.h"

namespace velmorika {

struct PrintPending {};
struct PrintFinished {};
struct PrintFailed {
  std::string text;
};
using PrintCompletionValue = std::variant<PrintPending, PrintFinished, PrintFailed>;

class PrintCompletion {
 public:
  // Replaces the value.
  void store(PrintCompletionValue value);
  // Takes the value out, leaving pending behind.
  PrintCompletionValue take();

 private:
  std::mutex mutex_;
  PrintCompletionValue value_ = PrintPending{};
};

// The engine's error code as a result: none for success, else the error.
using PrintCompletionResult = std::optional<fw::PrintCallError>;

// "Ok(())" or "Err(Error { code: HRESULT(0x80004005), message: \"...\" })".
std::string print_result_form(const PrintCompletionResult& result);
// "COREWEBVIEW2_PRINT_STATUS(1)".
std::string print_status_form(std::int32_t status);

// Finished when the result is success and the status is succeeded, else
// failed with "WebView2 print failed (hr=..., status=...)".
void on_print_completed(PrintCompletion& completion, const PrintCompletionResult& result,
                        std::int32_t status);

// The callback handed to the engine: holds its own reference to the
// completion and runs on_print_completed on its first call only. A failing
// (negative) code becomes an error with the engine's description.
fw::PrintCompletedCallback make_print_completed_handler(
    std::shared_ptr<PrintCompletion> completion);

}  // namespace velmorika
