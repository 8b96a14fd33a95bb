/*
 * Records how an engine print ended in a shared PrintCompletion cell. The handler from
 * make_print_completed_handler turns the engine's raw code, status and description into a
 * PrintCompletionResult and passes it to on_print_completed. That function stores PrintFinished,
 * or a PrintFailed text built from print_result_form and print_status_form. The print job polls
 * the cell with take, which resets it to pending.
 */
#include "src/commands/print/print_completion.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace velmorika {
namespace {

// A double-quoted string with the usual backslash escapes.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Iterates as unsigned char so bytes above 0x7F compare correctly against 0x20 and pass through
  // unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
          out += escaped;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

void PrintCompletion::store(PrintCompletionValue value) {
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
}

PrintCompletionValue PrintCompletion::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(value_, PrintPending{});
}

std::string print_result_form(const PrintCompletionResult& result) {
  if (!result) return "Ok(())";
  const std::string description =
      result->description.empty() ? fw::describe_print_code(result->code) : result->description;
  return "Err(Error { code: HRESULT(" + fw::hresult_hex(result->code) +
         "), message: " + quoted(description) + " })";
}

std::string print_status_form(std::int32_t status) {
  return "COREWEBVIEW2_PRINT_STATUS(" + std::to_string(status) + ")";
}

void on_print_completed(PrintCompletion& completion, const PrintCompletionResult& result,
                        std::int32_t status) {
  // A failing result or any status other than succeeded fails the print; a success code alone is
  // not enough.
  if (result || status != static_cast<std::int32_t>(fw::PrintStatus::succeeded)) {
    completion.store(PrintFailed{"WebView2 print failed (hr=" + print_result_form(result) +
                                 ", status=" + print_status_form(status) + ")"});
    return;
  }
  completion.store(PrintFinished{});
}

fw::PrintCompletedCallback make_print_completed_handler(
    std::shared_ptr<PrintCompletion> completion) {
  auto invoked = std::make_shared<std::atomic<bool>>(false);
  return [completion = std::move(completion), invoked](std::int32_t error_code, std::int32_t status,
                                                       const std::string& error_info) {
    // The flag is shared by every copy of the callback, so even copies racing on different threads
    // report only once.
    if (invoked->exchange(true)) return;
    PrintCompletionResult result;
    // Only negative codes are failures; zero and positive codes count as success.
    if (error_code < 0) result = fw::PrintCallError{error_code, error_info};
    on_print_completed(*completion, result, status);
  };
}

}  // namespace velmorika
