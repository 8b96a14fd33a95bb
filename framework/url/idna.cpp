/*
 * Converts a UTF-8 domain to its ASCII form. A plain ASCII name with no label starting "xn--" is
 * only lowercased. Every other name goes through one shared ICU UTS #46 instance, and any reported
 * error outside kIgnoredErrors makes the name invalid. An empty result counts as invalid on both
 * paths.
 */
#include "framework/url/idna.h"

#include <unicode/uidna.h>

#include <cctype>

#include "framework/panic.h"

namespace fw::url_detail {

namespace {

// The instance is created on first use. If ICU cannot create it, the process panics instead of
// returning nullopt.
const UIDNA* uts46() {
  // ICU documents a UIDNA instance as immutable and safe to share between
  // threads, so one for the process is enough.
  static const UIDNA* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* idna =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    if (U_FAILURE(status)) panic(std::string("ICU UTS #46 unavailable: ") + u_errorName(status));
    return idna;
  }();
  return instance;
}

// Errors ICU reports that URLs deliberately don't check: hyphen placement
// (CheckHyphens=false) and DNS lengths (VerifyDnsLength=false).
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool is_plain_ascii(std::string_view domain) {
  for (unsigned char c : domain) {
    if (c >= 0x80) return false;
  }
  // A label starting with "xn--" needs the full check even when ASCII.
  std::size_t start = 0;
  while (start <= domain.size()) {
    // Each label is checked by its first four characters. For "a.XN--b" the second label matches
    // case-insensitively, so ICU must validate the punycode.
    const auto label = domain.substr(start, 4);
    if (label.size() == 4 && std::tolower(static_cast<unsigned char>(label[0])) == 'x' &&
        std::tolower(static_cast<unsigned char>(label[1])) == 'n' && label[2] == '-' &&
        label[3] == '-') {
      return false;
    }
    const auto dot = domain.find('.', start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

std::optional<std::string> icu_to_ascii(std::string_view domain) {
  // The first buffer allows four output bytes per input byte plus 64. On U_BUFFER_OVERFLOW_ERROR,
  // ICU has returned the needed length; the buffer is resized to it and the call is retried once.
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(uts46(), domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // Inputs longer than INT32_MAX / 8 bytes are refused, which keeps the int32_t length casts and
  // the four-times buffer in range.
  if (domain.size() > static_cast<std::size_t>(INT32_MAX / 8)) return std::nullopt;
  std::optional<std::string> result;
  if (is_plain_ascii(domain)) {
    std::string lowered(domain);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    result = std::move(lowered);
  } else {
    result = icu_to_ascii(domain);
  }
  if (!result || result->empty()) return std::nullopt;
  return result;
}

}  // namespace fw::url_detail
