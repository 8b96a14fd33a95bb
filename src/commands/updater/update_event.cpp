/*
 * Builds the update events pushed to the page. Each factory fills only the fields its kind uses
 * and leaves the rest empty or zero. build writes "kind" plus that kind's own keys, so unused
 * fields never reach the wire.
 */
#include "src/commands/updater/update_event.h"

#include "framework/json.h"

namespace velmorika {
namespace {

using fw::Json;
using fw::text_or_null;

Json build(const UpdateEvent& e) {
  Json out = Json::object();
  switch (e.kind) {
    case UpdateEventKind::available:
      out["kind"] = "available";
      out["version"] = e.text;
      out["notes"] = text_or_null(e.notes);
      break;
    case UpdateEventKind::downloading:
      out["kind"] = "downloading";
      out["version"] = e.text;
      break;
    case UpdateEventKind::progress:
      out["kind"] = "progress";
      // This is one chunk's length, not a running total: two chunks of 4096 bytes yield two
      // events, each with 4096.
      out["downloaded"] = e.downloaded;
      // An unknown total is written as null, so the page sees "total":null rather than a missing
      // key.
      out["total"] = e.total ? Json(*e.total) : Json(nullptr);
      break;
    case UpdateEventKind::downloaded:
      out["kind"] = "downloaded";
      out["version"] = e.text;
      break;
    case UpdateEventKind::installing:
      out["kind"] = "installing";
      out["version"] = e.text;
      break;
    case UpdateEventKind::up_to_date:
      out["kind"] = "upToDate";
      break;
    // The failed factory builds this kind, and its text goes out under "message" instead of
    // "version".
    case UpdateEventKind::error:
      out["kind"] = "error";
      out["message"] = e.text;
      break;
  }
  return out;
}

}  // namespace

UpdateEvent UpdateEvent::available(std::string version, std::optional<std::string> notes) {
  return {UpdateEventKind::available, std::move(version), std::move(notes), 0, std::nullopt};
}
UpdateEvent UpdateEvent::downloading(std::string version) {
  return {UpdateEventKind::downloading, std::move(version), std::nullopt, 0, std::nullopt};
}
UpdateEvent UpdateEvent::progress(std::uint64_t chunk_length, std::optional<std::uint64_t> total) {
  return {UpdateEventKind::progress, {}, std::nullopt, chunk_length, total};
}
UpdateEvent UpdateEvent::downloaded_version(std::string version) {
  return {UpdateEventKind::downloaded, std::move(version), std::nullopt, 0, std::nullopt};
}
UpdateEvent UpdateEvent::installing(std::string version) {
  return {UpdateEventKind::installing, std::move(version), std::nullopt, 0, std::nullopt};
}
UpdateEvent UpdateEvent::up_to_date() {
  return {UpdateEventKind::up_to_date, {}, std::nullopt, 0, std::nullopt};
}
UpdateEvent UpdateEvent::failed(std::string message) {
  return {UpdateEventKind::error, std::move(message), std::nullopt, 0, std::nullopt};
}

std::string UpdateEvent::to_json() const {
  try {
    return build(*this).dump();
  } catch (const Json::exception&) {
    // Text that is not valid UTF-8 cannot be written as JSON.
    return "{}";
  }
}

}  // namespace velmorika
