/*
 * Formats engine call errors: a code as hexadecimal, a known code as its fixed description, and an
 * error as description plus code.
 */
#include <cstdio>

#include "framework/print/print_engine.h"

namespace fw {

std::string hresult_hex(std::int32_t code) {
  char text[16];
  // The unsigned cast prints negative codes in their eight-digit two's-complement form, for
  // example kPrintInvalidArg as 0x80070057.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

std::string describe_print_code(std::int32_t code) {
  switch (code) {
    case kPrintOk:
      return "The operation completed successfully.";
    case kPrintNotImplemented:
      return "Not implemented";
    case kPrintNoInterface:
      return "No such interface supported";
    case kPrintPointer:
      return "Invalid pointer";
    case kPrintFail:
      return "Unspecified error";
    case kPrintInvalidArg:
      return "The parameter is incorrect.";
    default:
      return "";
  }
}

std::string print_call_error_text(const PrintCallError& error) {
  // The description recorded with the failure wins over the generic one.
  std::string description =
      error.description.empty() ? describe_print_code(error.code) : error.description;
  // Example: {kPrintFail, ""} gives "Unspecified error (0x80004005)", and an unlisted code with no
  // description gives the hex alone.
  if (description.empty()) return hresult_hex(error.code);
  return description + " (" + hresult_hex(error.code) + ")";
}

}  // namespace fw
