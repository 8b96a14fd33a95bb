#pragma once
// One message about update progress for the page, pushed as the detail of the
// DOM event "desktop:update".
#include <cstdint>
#include <optional>
#include <string>

namespace velmorika {

enum class UpdateEventKind {
  available,
  downloading,
  progress,
  downloaded,
  installing,
  up_to_date,
  error
};

struct UpdateEvent {
  UpdateEventKind kind = UpdateEventKind::up_to_date;
  std::string text;                  // version, or the error message
  std::optional<std::string> notes;  // "available" only
  std::uint64_t downloaded = 0;      // "progress": this chunk's length
  std::optional<std::uint64_t> total;

  static UpdateEvent available(std::string version, std::optional<std::string> notes);
  static UpdateEvent downloading(std::string version);
  static UpdateEvent progress(std::uint64_t chunk_length, std::optional<std::uint64_t> total);
  static UpdateEvent downloaded_version(std::string version);
  static UpdateEvent installing(std::string version);
  static UpdateEvent up_to_date();
  static UpdateEvent failed(std::string message);

  // Compact JSON, "kind" first and then the kind's own keys in their fixed
  // order; "{}" should writing fail.
  std::string to_json() const;
};

}  // namespace velmorika
