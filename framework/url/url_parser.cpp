/*
 * Implements the URL parsing state machine. clean_input turns UTF-8 text into code points without
 * tabs or newlines, and a Parser walks them one at a time. Each state method reads c_, writes
 * parts of the UrlRecord and chooses the next state. A state steps back by decrementing pointer_
 * so the next state sees the same code point again, and buffer_ or path_buffer_ carry partial text
 * between calls. With a state override the machine edits one component of an existing record and
 * may stop early with kDone.
 */
#include "framework/url/url_parser.h"

#include <cstddef>
#include <string>

#include "framework/url/host.h"
#include "framework/url/percent_encoding.h"
#include "framework/utf8.h"

namespace fw::url_detail {

namespace {

// Value read once past the last code point; it lies outside the Unicode range, so it never matches
// real input.
constexpr char32_t kEof = 0xFFFFFFFF;

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
char32_t to_lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Also accepts the "C|" form, on raw code points before any encoding.
bool is_windows_drive_letter(std::u32string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// Works on serialised path segments, where only the "C:" form counts.
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::u32string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char32_t c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(static_cast<unsigned char>(a[i])) != to_lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// "%2e" is an encoded dot, matched in either case, because path segments are checked after
// percent-encoding.
bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// A file URL whose only segment is a drive letter keeps it, so ".." cannot climb above "C:".
void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

// Drops leading and trailing C0 controls and spaces, then every tab and
// newline anywhere: browsers ignore them in pasted URLs.
// A whole URL loses its leading and trailing C0 controls and spaces; a
// component set on an existing URL keeps them.
enum class EdgeControls { strip, keep };

std::u32string clean_input(std::string_view text, EdgeControls edges) {
  std::u32string decoded = decode_utf8(text);
  std::size_t begin = 0;
  std::size_t end = decoded.size();
  if (edges == EdgeControls::strip) {
    while (begin < end && decoded[begin] <= 0x20) ++begin;
    while (end > begin && decoded[end - 1] <= 0x20) --end;
  }
  std::u32string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = decoded[i];
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// kNext continues with the next code point, kFail rejects the input, and kDone ends an override
// run early with success.
enum class Step { kNext, kFail, kDone };

class Parser {
 public:
  Parser(std::u32string input, const UrlRecord* base, UrlRecord& url,
         std::optional<State> state_override)
      : input_(std::move(input)),
        base_(base),
        url_(url),
        override_(state_override),
        state_(state_override.value_or(State::kSchemeStart)) {}

  // The position one past the end is visited with c_ = kEof so each state can flush its buffer. A
  // state that steps back there makes the loop visit kEof again in its new state. pointer_ may
  // drop to -1 to restart at the first code point.
  bool run() {
    for (pointer_ = 0;; ++pointer_) {
      c_ = pointer_ < static_cast<std::ptrdiff_t>(input_.size()) ? input_[pointer_] : kEof;
      const Step step = dispatch();
      if (step == Step::kFail) return false;
      if (step == Step::kDone) return true;
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return true;
    }
  }

 private:
  Step dispatch() {
    switch (state_) {
      case State::kSchemeStart:
        return scheme_start();
      case State::kScheme:
        return scheme();
      case State::kNoScheme:
        return no_scheme();
      case State::kSpecialRelativeOrAuthority:
        return special_relative_or_authority();
      case State::kPathOrAuthority:
        return path_or_authority();
      case State::kRelative:
        return relative();
      case State::kRelativeSlash:
        return relative_slash();
      case State::kSpecialAuthoritySlashes:
        return special_authority_slashes();
      case State::kSpecialAuthorityIgnoreSlashes:
        return special_authority_ignore_slashes();
      case State::kAuthority:
        return authority();
      case State::kHost:
        return host();
      case State::kPort:
        return port();
      case State::kFile:
        return file();
      case State::kFileSlash:
        return file_slash();
      case State::kFileHost:
        return file_host();
      case State::kPathStart:
        return path_start();
      case State::kPath:
        return path();
      case State::kOpaquePath:
        return opaque_path();
      case State::kQuery:
        return query();
      case State::kFragment:
        return fragment();
    }
    // Only reached for a State value outside the enumerators.
    return Step::kFail;
  }

  // Out-of-range indexes, including negative ones, read as kEof, so lookahead needs no bounds
  // checks.
  char32_t at(std::ptrdiff_t i) const {
    return i >= 0 && i < static_cast<std::ptrdiff_t>(input_.size()) ? input_[i] : kEof;
  }
  std::u32string_view remaining_from(std::ptrdiff_t i) const {
    if (i >= static_cast<std::ptrdiff_t>(input_.size())) return {};
    return std::u32string_view(input_).substr(static_cast<std::size_t>(i));
  }
  bool special() const { return url_.is_special(); }
  bool is_special_backslash() const { return special() && c_ == '\\'; }
  bool base_is_file() const { return base_ != nullptr && base_->scheme == "file"; }

  // Without an override, a first character that is not a letter means there is no scheme; the
  // pointer steps back so no_scheme sees that character too.
  Step scheme_start() {
    if (is_ascii_alpha(c_)) {
      buffer_.push_back(to_lower(c_));
      state_ = State::kScheme;
    } else if (!override_) {
      state_ = State::kNoScheme;
      --pointer_;
    } else {
      return Step::kFail;
    }
    return Step::kNext;
  }

  Step scheme() {
    if (is_ascii_alpha(c_) || is_ascii_digit(c_) || c_ == '+' || c_ == '-' || c_ == '.') {
      buffer_.push_back(to_lower(c_));
      return Step::kNext;
    }
    // A character that cannot belong to a scheme, met before any ':', means there was no scheme
    // after all, as in "a/b". The buffer is dropped, and pointer_ = -1 restarts the whole input in
    // no_scheme.
    if (c_ != ':') {
      if (override_) return Step::kFail;
      buffer_.clear();
      state_ = State::kNoScheme;
      pointer_ = -1;
      return Step::kNext;
    }
    url_.scheme = encode_utf8(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::kFile;
    } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
      state_ = State::kSpecialRelativeOrAuthority;
    } else if (special()) {
      state_ = State::kSpecialAuthoritySlashes;
    } else if (at(pointer_ + 1) == '/') {
      state_ = State::kPathOrAuthority;
      ++pointer_;
    } else {
      url_.opaque_path = true;
      url_.opaque.clear();
      state_ = State::kOpaquePath;
    }
    return Step::kNext;
  }

  Step no_scheme() {
    // Without a base nothing relative can resolve, and an opaque base accepts only a fragment:
    // "#y" against "mailto:x" gives "mailto:x#y".
    if (base_ == nullptr || (base_->opaque_path && c_ != '#')) return Step::kFail;
    if (base_->opaque_path) {
      url_.scheme = base_->scheme;
      url_.opaque_path = true;
      url_.opaque = base_->opaque;
      url_.query = base_->query;
      url_.fragment = "";
      state_ = State::kFragment;
    } else {
      state_ = base_->scheme != "file" ? State::kRelative : State::kFile;
      --pointer_;
    }
    return Step::kNext;
  }

  Step special_relative_or_authority() {
    if (c_ == '/' && at(pointer_ + 1) == '/') {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      state_ = State::kRelative;
      --pointer_;
    }
    return Step::kNext;
  }

  Step path_or_authority() {
    if (c_ == '/') {
      state_ = State::kAuthority;
    } else {
      state_ = State::kPath;
      --pointer_;
    }
    return Step::kNext;
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  Step relative() {
    url_.scheme = base_->scheme;
    if (c_ == '/' || is_special_backslash()) {
      state_ = State::kRelativeSlash;
      return Step::kNext;
    }
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c_ == '?') {
      url_.query = "";
      state_ = State::kQuery;
    } else if (c_ == '#') {
      url_.fragment = "";
      state_ = State::kFragment;
    } else if (c_ != kEof) {
      url_.query.reset();
      shorten_path(url_);
      state_ = State::kPath;
      --pointer_;
    }
    return Step::kNext;
  }

  // A second slash (or backslash for special schemes) starts a new authority; a single slash keeps
  // the base's authority and starts a fresh path.
  Step relative_slash() {
    if (special() && (c_ == '/' || c_ == '\\')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c_ == '/') {
      state_ = State::kAuthority;
    } else {
      copy_authority_from_base();
      state_ = State::kPath;
      --pointer_;
    }
    return Step::kNext;
  }

  // Expects "//" and skips the second slash; otherwise it steps back so the ignore-slashes state
  // reads the character.
  Step special_authority_slashes() {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    if (c_ == '/' && at(pointer_ + 1) == '/') {
      ++pointer_;
    } else {
      --pointer_;
    }
    return Step::kNext;
  }

  Step special_authority_ignore_slashes() {
    if (c_ != '/' && c_ != '\\') {
      state_ = State::kAuthority;
      --pointer_;
    }
    return Step::kNext;
  }

  Step authority() {
    if (c_ == '@') {
      if (at_sign_seen_) buffer_.insert(0, U"%40");
      at_sign_seen_ = true;
      for (char32_t cp : buffer_) {
        if (cp == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, cp,
                               EncodeSet::kUserinfo);
      }
      buffer_.clear();
    } else if (c_ == kEof || c_ == '/' || c_ == '?' || c_ == '#' || is_special_backslash()) {
      if (at_sign_seen_ && buffer_.empty()) return Step::kFail;
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::kHost;
    } else {
      buffer_.push_back(c_);
    }
    return Step::kNext;
  }

  HostKind host_kind() const { return special() ? HostKind::kSpecial : HostKind::kOpaque; }

  Step host() {
    // With an override on a file URL, the file host state takes over the same character.
    if (override_ && url_.scheme == "file") {
      --pointer_;
      state_ = State::kFileHost;
      return Step::kNext;
    }
    // A ':' inside brackets belongs to an IPv6 literal and stays in the host text.
    if (c_ == ':' && !inside_brackets_) {
      if (buffer_.empty()) return Step::kFail;
      auto parsed = parse_host(buffer_, host_kind());
      if (!parsed) return Step::kFail;
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = State::kPort;
      return Step::kNext;
    }
    if (c_ == kEof || c_ == '/' || c_ == '?' || c_ == '#' || is_special_backslash()) {
      --pointer_;
      if (special() && buffer_.empty()) return Step::kFail;
      auto parsed = parse_host(buffer_, host_kind());
      if (!parsed) return Step::kFail;
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = State::kPathStart;
      return override_ ? Step::kDone : Step::kNext;
    }
    if (c_ == '[') inside_brackets_ = true;
    if (c_ == ']') inside_brackets_ = false;
    buffer_.push_back(c_);
    return Step::kNext;
  }

  // Digits accumulate until a terminator. The range check runs after each digit, so a long run
  // like "99999999999" fails before the value can overflow.
  Step port() {
    if (is_ascii_digit(c_)) {
      buffer_.push_back(c_);
      return Step::kNext;
    }
    if (c_ == kEof || c_ == '/' || c_ == '?' || c_ == '#' || is_special_backslash() || override_) {
      if (!buffer_.empty()) {
        unsigned long value = 0;
        for (char32_t digit : buffer_) {
          value = value * 10 + (digit - '0');
          if (value > 65535) return Step::kFail;
        }
        const auto number = static_cast<std::uint16_t>(value);
        if (default_port(url_.scheme) == number)
          url_.port.reset();
        else
          url_.port = number;
        buffer_.clear();
      }
      if (override_) return Step::kDone;
      state_ = State::kPathStart;
      --pointer_;
      return Step::kNext;
    }
    return Step::kFail;
  }

  // The host starts empty. Without a slash and with a file base, the base's host, path and query
  // are inherited as in relative(). Text starting with a drive letter replaces the whole path
  // instead of only the last segment.
  Step file() {
    url_.scheme = "file";
    url_.host = "";
    if (c_ == '/' || c_ == '\\') {
      state_ = State::kFileSlash;
      return Step::kNext;
    }
    if (base_is_file()) {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c_ == '?') {
        url_.query = "";
        state_ = State::kQuery;
        return Step::kNext;
      }
      if (c_ == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
        return Step::kNext;
      }
      if (c_ != kEof) {
        url_.query.reset();
        if (!starts_with_windows_drive_letter(remaining_from(pointer_)))
          shorten_path(url_);
        else
          url_.path.clear();
      }
    }
    state_ = State::kPath;
    --pointer_;
    return Step::kNext;
  }

  Step file_slash() {
    if (c_ == '/' || c_ == '\\') {
      state_ = State::kFileHost;
      return Step::kNext;
    }
    if (base_is_file()) {
      url_.host = base_->host;
      if (!starts_with_windows_drive_letter(remaining_from(pointer_)) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    state_ = State::kPath;
    --pointer_;
    return Step::kNext;
  }

  Step file_host() {
    if (c_ != kEof && c_ != '/' && c_ != '\\' && c_ != '?' && c_ != '#') {
      buffer_.push_back(c_);
      return Step::kNext;
    }
    --pointer_;
    if (!override_ && is_windows_drive_letter(buffer_)) {
      // The "host" was really a drive letter; the path state takes it over.
      path_buffer_ = encode_utf8(buffer_);
      buffer_.clear();
      state_ = State::kPath;
      return Step::kNext;
    }
    if (buffer_.empty()) {
      url_.host = "";
      if (override_) return Step::kDone;
      state_ = State::kPathStart;
      return Step::kNext;
    }
    auto parsed = parse_host(buffer_, HostKind::kSpecial);
    if (!parsed) return Step::kFail;
    if (*parsed == "localhost") parsed->clear();
    url_.host = std::move(*parsed);
    if (override_) return Step::kDone;
    buffer_.clear();
    state_ = State::kPathStart;
    return Step::kNext;
  }

  // For special schemes, a leading slash or backslash is consumed here and anything else is
  // re-read by path(). With an override, '?' and '#' count as path text. An empty value on a URL
  // without a host leaves one empty segment, which serialises as "/".
  Step path_start() {
    if (special()) {
      state_ = State::kPath;
      if (c_ != '/' && c_ != '\\') --pointer_;
    } else if (!override_ && c_ == '?') {
      url_.query = "";
      state_ = State::kQuery;
    } else if (!override_ && c_ == '#') {
      url_.fragment = "";
      state_ = State::kFragment;
    } else if (c_ != kEof) {
      state_ = State::kPath;
      if (c_ != '/') --pointer_;
    } else if (override_ && !url_.host) {
      url_.path.emplace_back();
    }
    return Step::kNext;
  }

  Step path() {
    const bool slash = c_ == '/' || is_special_backslash();
    // A segment ends at a slash or at kEof, and also at ? or # without an override. ".." drops the
    // previous segment and "." adds nothing, but either one at the very end leaves an empty last
    // segment: "/a/b/.." and "/a/." both give "/a/".
    if (c_ == kEof || slash || (!override_ && (c_ == '?' || c_ == '#'))) {
      if (is_double_dot_segment(path_buffer_)) {
        shorten_path(url_);
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(path_buffer_) && !slash) {
        url_.path.emplace_back();
      } else if (!is_single_dot_segment(path_buffer_)) {
        // The first segment of a file path written "C|" is normalised to "C:".
        if (url_.scheme == "file" && url_.path.empty() && path_buffer_.size() == 2 &&
            is_windows_drive_letter(std::u32string{static_cast<char32_t>(path_buffer_[0]),
                                                   static_cast<char32_t>(path_buffer_[1])})) {
          path_buffer_[1] = ':';
        }
        url_.path.push_back(path_buffer_);
      }
      path_buffer_.clear();
      if (c_ == '?') {
        url_.query = "";
        state_ = State::kQuery;
      } else if (c_ == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
      }
      return Step::kNext;
    }
    // Code points are encoded as they arrive, so the dot checks compare encoded text; that is why
    // the "%2e" forms are matched.
    append_percent_encoded(path_buffer_, c_, EncodeSet::kPath);
    return Step::kNext;
  }

  Step opaque_path() {
    if (c_ == '?') {
      url_.query = "";
      state_ = State::kQuery;
    } else if (c_ == '#') {
      url_.fragment = "";
      state_ = State::kFragment;
    } else if (c_ != kEof) {
      // Opaque paths encode only controls and non-ASCII; spaces and other printable characters
      // stay as written.
      append_percent_encoded(url_.opaque, c_, EncodeSet::kC0Control);
    }
    return Step::kNext;
  }

  Step query() {
    // The whole query is buffered and encoded at once, using the set with the apostrophe for
    // special schemes. With an override, '#' does not end the query and is encoded as "%23".
    if ((!override_ && c_ == '#') || c_ == kEof) {
      const EncodeSet set = special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery;
      if (!url_.query) url_.query = "";
      for (char32_t cp : buffer_) append_percent_encoded(*url_.query, cp, set);
      buffer_.clear();
      if (c_ == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
      }
    } else {
      buffer_.push_back(c_);
    }
    return Step::kNext;
  }

  Step fragment() {
    if (c_ != kEof) {
      if (!url_.fragment) url_.fragment = "";
      append_percent_encoded(*url_.fragment, c_, EncodeSet::kFragment);
    }
    return Step::kNext;
  }

  // pointer_ is signed because states step it back to -1. buffer_ holds raw code points of the
  // scheme, userinfo, host, port or query, while path_buffer_ holds the current segment already
  // encoded.
  std::u32string input_;
  const UrlRecord* base_;
  UrlRecord& url_;
  std::optional<State> override_;
  State state_;
  std::ptrdiff_t pointer_ = 0;
  char32_t c_ = kEof;
  std::u32string buffer_;
  std::string path_buffer_;
  // These flags track the authority's '@' and ':' and whether the host text is inside IPv6
  // brackets.
  bool at_sign_seen_ = false;
  bool password_token_seen_ = false;
  bool inside_brackets_ = false;
};

}  // namespace

std::optional<UrlRecord> parse_url(std::string_view input, const UrlRecord* base) {
  // The record is filled in place and returned only when the whole run succeeds.
  UrlRecord url;
  Parser parser(clean_input(input, EdgeControls::strip), base, url, std::nullopt);
  if (!parser.run()) return std::nullopt;
  return url;
}

bool reparse_component(std::string_view input, UrlRecord& url, State state_override) {
  // A component passed to a setter keeps its edge spaces and has no base; the override sets where
  // the machine starts and which terminators it ignores.
  Parser parser(clean_input(input, EdgeControls::keep), nullptr, url, state_override);
  return parser.run();
}

}  // namespace fw::url_detail
