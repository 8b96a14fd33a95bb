#pragma once
// The URL state machine: turns text (and an optional base) into a UrlRecord,
// or re-parses one component of an existing record for a setter.
#include <optional>
#include <string_view>

#include "framework/url/url_record.h"

namespace fw::url_detail {

enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

std::optional<UrlRecord> parse_url(std::string_view input, const UrlRecord* base);

// Runs the machine on `input` starting in `state_override` against an
// existing record (path start, query or fragment). Returns false when the
// input is rejected; the record may then be partly updated, as in browsers.
bool reparse_component(std::string_view input, UrlRecord& url, State state_override);

}  // namespace fw::url_detail
