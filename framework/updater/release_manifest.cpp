/*
 * Reads the update endpoint's JSON release manifest into a ReleaseManifest and fills the endpoint
 * URL's placeholders. parse_release_manifest takes the version and the optional notes and date,
 * then the url and signature from the platform's entry in "platforms" when that key is present and
 * not null, else from the top level. Each missing or mistyped field becomes an error text naming
 * the key. fill_endpoint_placeholders percent-encodes each value and puts it in place of both
 * spellings of its placeholder.
 */
#include "framework/updater/release_manifest.h"

#include <cctype>

#include "framework/json.h"

namespace fw {
namespace {

// A missing key and JSON null both give an empty optional; any other non-string value is an error
// rather than being converted.
Result<std::optional<std::string>> optional_text(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) {
    return error(std::string("the release JSON's \"") + key + "\" is not a string");
  }
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> required_text(const Json& obj, const char* key, std::string_view where) {
  auto value = TRY(optional_text(obj, key));
  if (!value) {
    return error(std::string("the release JSON lacks \"") + key + "\"" + std::string(where));
  }
  return *value;
}

std::string percent_encode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    // Only letters, digits and - . _ ~ pass through; every other byte becomes %XX in upper-case
    // hex, e.g. '/' (0x2F) gives "%2F" and a space "%20".
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Scans left to right and copies unmatched bytes one at a time; a match is replaced and skipped
// whole, so matches never overlap and an inserted value is not scanned again in this call.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view value,
                        bool ignore_case) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i, needle.size());
    bool hit = ignore_case ? equals_ignoring_case(rest, needle) : rest == needle;
    if (hit) {
      out += value;
      i += needle.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view json_text,
                                               std::string_view platform_key) {
  // The third argument, false, makes parse return a discarded value instead of throwing on bad
  // JSON.
  Json doc = Json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) return error("the release JSON is not valid JSON");
  if (!doc.is_object()) return error("the release JSON is not an object");

  ReleaseManifest m;
  auto version = required_text(doc, "version", "");
  if (!version) return std::unexpected(version.error());
  auto parsed = TRY(SemVer::parse(*version));
  m.version = std::move(parsed);
  m.version_text = *version;

  auto notes = optional_text(doc, "notes");
  if (!notes) return std::unexpected(notes.error());
  m.notes = std::move(*notes);
  auto pub_date = optional_text(doc, "pub_date");
  if (!pub_date) return std::unexpected(pub_date.error());
  m.pub_date = std::move(*pub_date);

  const Json* entry = &doc;
  std::string where;
  // Once "platforms" is present and not null, url and signature come only from the entry for
  // `platform_key`; the top level is not used as a fallback.
  if (auto platforms = doc.find("platforms"); platforms != doc.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return error("the release JSON's \"platforms\" is not an object");
    auto it = platforms->find(std::string(platform_key));
    if (it == platforms->end() || !it->is_object()) {
      return error("the platform \"" + std::string(platform_key) +
                   "\" was not found in the release JSON's \"platforms\"");
    }
    entry = &*it;
    where = " for the platform \"" + std::string(platform_key) + "\"";
  }
  auto url = required_text(*entry, "url", where);
  if (!url) return std::unexpected(url.error());
  auto signature = required_text(*entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  m.url = std::move(*url);
  m.signature = std::move(*signature);
  return m;
}

std::string fill_endpoint_placeholders(std::string_view url, const EndpointValues& values) {
  const std::pair<std::string_view, const std::string*> names[] = {
      {"current_version", &values.current_version},
      {"target", &values.target},
      {"arch", &values.arch},
      {"bundle_type", &values.bundle_type},
  };
  std::string out(url);
  // For each name the literal "{{name}}" is matched exactly and "%7B%7Bname%7D%7D" regardless of
  // case, e.g. target "linux" turns both "/{{target}}" and "/%7b%7btarget%7d%7d" into "/linux".
  for (const auto& [name, value] : names) {
    std::string encoded = percent_encode(*value);
    out = replace_all(out, "{{" + std::string(name) + "}}", encoded, false);
    out = replace_all(out, "%7B%7B" + std::string(name) + "%7D%7D", encoded, true);
  }
  return out;
}

}  // namespace fw
