/*
 * Runs one HTTP GET on a fresh curl handle and turns what curl reports into an HttpResponse.
 * run_transfer checks the URL's scheme, merges default and request headers, sets the options, and
 * points both curl callbacks at one TransferState on its stack. on_header rebuilds the head at
 * every status line, so only the last response's headers survive redirects and interim replies; at
 * the blank line that closes a head it either stops the transfer (head-only) or reserves body
 * room. on_body appends to the collected body or hands pieces to the listener, parking any
 * exception until curl_easy_perform returns.
 */
#include "framework/http/curl_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "framework/http/body_room.h"

namespace fw::detail {
namespace {

// One deleter for every curl-owned type, so CurlPtr frees each with its matching curl call.
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(char* text) const { curl_free(text); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// ASCII comparison that ignores case; names of different lengths never match, since ranges::equal
// compares lengths too.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Strips the spaces, tabs and CR/LF that curl leaves on each header line; an all-blank line
// becomes empty, which on_header reads as the end of a head.
std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A header name may hold only letters, digits and this punctuation, so a space, colon or control
// character fails.
bool is_token_char(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A Content-Length that is one run of digits, the same in every copy.
std::optional<std::uint64_t> content_length_of(const HttpHeaders& headers) {
  // For example, two copies "12" and "12" give 12, while "12" and "13", or a single "+12" or "1
  // 2", give none. A value too large for 64 bits makes from_chars fail, which also gives none.
  std::optional<std::uint64_t> length;
  for (const HttpHeader& header : headers) {
    if (!same_name(header.name, "Content-Length")) continue;
    const std::string_view value = header.value;
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    const bool digits_only =
        std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
    if (value.empty() || !digits_only || ec != std::errc() || end != value.data() + value.size()) {
      return std::nullopt;
    }
    if (length && *length != parsed) return std::nullopt;
    length = parsed;
  }
  return length;
}

// Shared by both callbacks of one transfer and kept on run_transfer's stack, so it outlives every
// callback call. stopped_by_us marks the deliberate head-only stop, and callback_error carries a
// listener's exception across curl's C frames.
struct TransferState {
  const TransferRequest* request = nullptr;
  bool following_redirects = false;
  HttpResponse response;
  bool stopped_by_us = false;
  std::exception_ptr callback_error;
};

// Whether curl may still leave this response for another one: an interim
// 1xx, or a redirect it will follow. Erring towards "not final" only costs
// reading a body.
bool may_be_superseded(const TransferState& state) {
  const long status = state.response.status;
  if (status >= 100 && status < 200) return true;
  return state.following_redirects && status >= 300 && status < 400 &&
         find_header(state.response.headers, "Location").has_value();
}

// Starts a fresh head at each status line, which drops the headers of an earlier 1xx or redirect.
// A status that does not parse stays 0. "HTTP/2 404" has no second space, so the code is "404" and
// the reason stays empty.
void start_response(TransferState& state, std::string_view status_line) {
  HttpResponse& response = state.response;
  response.headers.clear();
  response.reason.clear();
  response.content_length.reset();
  // "HTTP/1.1 404 Not Found", or "HTTP/2 404" without a phrase.
  const std::size_t first_space = status_line.find(' ');
  std::string_view rest =
      first_space == std::string_view::npos ? "" : status_line.substr(first_space + 1);
  const std::size_t second_space = rest.find(' ');
  const std::string_view code = rest.substr(0, second_space);
  long status = 0;
  std::from_chars(code.data(), code.data() + code.size(), status);
  response.status = status;
  if (second_space != std::string_view::npos) response.reason = trim(rest.substr(second_space + 1));
}

// curl calls this once per header line, including the status line and the closing blank line, for
// every response along the way. Returning anything but length aborts the transfer with
// CURLE_WRITE_ERROR.
size_t on_header(char* buffer, size_t size, size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  const size_t length = size * count;
  const std::string_view line = trim(std::string_view(buffer, length));
  if (line.starts_with("HTTP/")) {
    start_response(state, line);
  } else if (line.empty()) {
    // The length is read only once a head is complete, so every copy of the header is seen
    // together.
    state.response.content_length = content_length_of(state.response.headers);
    if (state.request->body_mode == BodyMode::kHeadOnly && !may_be_superseded(state)) {
      state.stopped_by_us = true;
      return 0;  // Ends the transfer before any of the body is read.
    }
    // A streamed body is the listener's to keep; a collected one is ours.
    if (!may_be_superseded(state) && state.request->on_chunk == nullptr) {
      // Room is reserved only for the final response, and only when the body is collected here.
      reserve_body_room(state.response.body, state.response.content_length);
    }
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    state.response.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return length;
}

// curl's own default is 16 KiB; a megabyte read at once on a fast link.
constexpr long kStreamingBufferBytes = 1L << 20;

// Without a listener, every piece goes into the collected body, whose room on_header may already
// have reserved. With a listener, each piece is passed on and nothing is kept.
size_t on_body(char* buffer, size_t size, size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  const size_t length = size * count;
  const std::string_view chunk(buffer, length);
  if (state.request->on_chunk == nullptr) {
    state.response.body.append(chunk);
    return length;
  }
  // A streamed body is handed over piece by piece and kept by the listener.
  try {
    // on_chunk points at a std::function; when that function is empty, the pieces are dropped.
    if (*state.request->on_chunk) (*state.request->on_chunk)(state.response, chunk);
  } catch (...) {
    // Exceptions must not unwind through curl; rethrown once it returns.
    state.callback_error = std::current_exception();
    // Returning 0 makes curl abort with a write error, and run_transfer then rethrows the stored
    // exception instead of reporting that error.
    return 0;
  }
  return length;
}

Result<std::string> scheme_of(std::string_view url) {
  CurlPtr<CURLU> parsed(curl_url());
  if (!parsed) return error("out of memory");
  const std::string text(url);
  if (text.empty() || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return error("invalid URL: " + text);
  }
  char* raw = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) {
    return error("invalid URL: " + text);
  }
  CurlPtr<char> scheme(raw);
  std::string lower(scheme.get());
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower != "http" && lower != "https") return error("unsupported URL scheme: " + lower);
  return lower;
}

// Defaults first, each replaced by a request header of the same name.
Result<CurlPtr<curl_slist>> header_list(const HttpHeaders& defaults, const HttpHeaders& extra) {
  // For example, defaults Accept and X-A with a request header x-a give Accept followed by the
  // request's x-a, because find_header ignores case.
  HttpHeaders merged;
  for (const HttpHeader& header : defaults) {
    if (!find_header(extra, header.name)) merged.push_back(header);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  CurlPtr<curl_slist> list;
  for (const HttpHeader& header : merged) {
    // Checked again here because request headers reach this point without going through build's
    // check.
    if (Status ok = check_header(header); !ok) return error(ok.error());
    // "Name;" is curl's way of sending a header with an empty value.
    const std::string line =
        header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return error("out of memory");
    // curl_slist_append returns the head of the list, which is the same node once the list is
    // non-empty. Releasing before reset stops reset from freeing the list that grown now heads.
    list.release();
    list.reset(grown);
  }
  return list;
}

void set_proxy(CURL* handle, const ProxyEnvironment& proxies, std::string_view scheme) {
  // Always set both, even empty: an empty value stops curl from reading the
  // environment itself, so the client's own snapshot decides.
  const std::optional<std::string> proxy = proxies.proxy_for_scheme(scheme);
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  curl_easy_setopt(handle, CURLOPT_NOPROXY, proxies.no_proxy ? proxies.no_proxy->c_str() : "");
}

void set_common_options(CURL* handle, const HttpClientOptions& options) {
  // Stops curl from using signals for its time-outs, which handles running on several threads
  // require.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Limits both the first request and every redirect to http and https.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes curl check that the certificate names the host, on top of verifying the
  // chain above.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps a proxy's CONNECT reply out of on_header, so it is not taken for the server's response.
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  if (options.stall_timeout.count() > 0) {
    // Below one byte per second for that long: nothing is coming.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(options.stall_timeout.count()));
  }
  const bool follow = options.redirects == RedirectPolicy::kFollow;
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
  // curl counts this limit only while following is on.
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, options.max_redirects);
  if (options.user_agent) curl_easy_setopt(handle, CURLOPT_USERAGENT, options.user_agent->c_str());
}

// detail is curl's error buffer, zeroed before the transfer, so it is empty when curl wrote
// nothing there.
std::string failure_text(std::string_view url, CURLcode code, const char* detail) {
  std::string text = "request to " + std::string(url) + " failed: " + curl_easy_strerror(code);
  if (detail[0] != '\0') text += " (" + std::string(detail) + ")";
  return text;
}

}  // namespace

// curl_global_init runs under call_once so it never races; the stored outcome, success or failure,
// is returned to every later caller.
Status ensure_curl_ready() {
  static std::once_flag once;
  static Status outcome;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      outcome = error("libcurl could not be initialised");
      return;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // A curl built without TLS is refused, since https URLs and certificate checks both depend on
    // it.
    if ((info->features & CURL_VERSION_SSL) == 0) outcome = error("libcurl was built without TLS");
  });
  return outcome;
}

// For example, "X-A" passes and "X A" fails on the space. In a value, CR or LF could start a new
// header line, and NUL would cut short the string curl sees.
Status check_header(const HttpHeader& header) {
  if (header.name.empty() || !std::ranges::all_of(header.name, is_token_char)) {
    return error("invalid HTTP header name: " + header.name);
  }
  const bool clean = std::ranges::none_of(
      header.value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  if (!clean) return error("invalid value for HTTP header " + header.name);
  return {};
}

// The checks run before a handle exists: curl ready, then scheme, then header list. The header
// list, url copy, error buffer and state all outlive curl_easy_perform, which reads them through
// raw pointers.
Result<HttpResponse> run_transfer(const HttpClientOptions& options,
                                  const TransferRequest& request) {
  if (Status ready = ensure_curl_ready(); !ready) return error(ready.error());
  Result<std::string> scheme = scheme_of(request.url);
  if (!scheme) return error(scheme.error());
  Result<CurlPtr<curl_slist>> headers = header_list(options.default_headers, request.extra_headers);
  if (!headers) return error(headers.error());
  CurlPtr<CURL> handle(curl_easy_init());
  if (!handle) return error("libcurl could not create a request");

  TransferState state;
  state.request = &request;
  state.following_redirects = options.redirects == RedirectPolicy::kFollow;
  char detail[CURL_ERROR_SIZE] = {};
  // A copy is needed because a string_view need not end in NUL and curl takes a C string.
  const std::string url(request.url);
  CURL* h = handle.get();
  set_common_options(h, options);
  set_proxy(h, options.proxies, *scheme);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
  // A body followed piece by piece is a download: a larger receive buffer
  // hands it over in fewer, larger pieces (each costs its listener a call).
  if (request.on_chunk != nullptr) curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kStreamingBufferBytes);

  const CURLcode code = curl_easy_perform(h);
  // Rethrown before any error check, so a listener's exception takes precedence over the write
  // error it caused; the handle and the list are freed by their owners during unwinding.
  if (state.callback_error) std::rethrow_exception(state.callback_error);
  // The only failure accepted is the write error caused by on_header's own head-only stop.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && state.stopped_by_us)) {
    return error(failure_text(url, code, detail));
  }
  char* effective = nullptr;
  // After redirects this is the last URL fetched; if curl cannot report it, the field stays empty.
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    state.response.url = effective;
  }
  return std::move(state.response);
}

}  // namespace fw::detail
