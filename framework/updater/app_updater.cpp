#include "framework/updater/app_updater.h"

#include "framework/json.h"
#include "framework/paths.h"

namespace fw {
namespace {

Result<std::vector<std::string>> text_array(const Json& settings, const char* key) {
  std::vector<std::string> out;
  auto it = settings.find(key);
  if (it == settings.end() || it->is_null()) return out;
  if (!it->is_array()) return error(std::string("updater setting \"") + key + "\" is not an array");
  for (const auto& item : *it) {
    if (!item.is_string()) {
      return error(std::string("updater setting \"") + key + "\" holds a non-text entry");
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

Result<Updater> build_app_updater(const AppHandle& app) {
  const Config& config = app->config();
  Json settings = Json::object();
  if (auto it = config.plugins.find("updater"); it != config.plugins.end() && it->is_object()) {
    settings = *it;
  }
  UpdaterConfig c;
  auto endpoints = text_array(settings, "endpoints");
  if (!endpoints) return std::unexpected(endpoints.error());
  c.endpoints = std::move(*endpoints);
  if (auto key = settings.find("pubkey"); key != settings.end() && key->is_string()) {
    c.pubkey = key->get<std::string>();
  }
  auto args = TRY(text_array(settings, "installerArgs"));
  c.install.installer_args = std::move(args);
  // The installer must be able to run where it is written: the app's own
  // cache folder, not a /tmp that may be noexec. Without one, installing
  // fails with a clear error rather than falling back to /tmp.
  if (!config.identifier.empty()) {
    if (auto cache = app_cache_dir(config.identifier)) c.install.install_root = *cache / "updates";
  }
  c.current_version = app->package_info().version;
  c.bundle_type = config.bundle.bundle_type;
  // A weak handle: a pending install must not keep the application alive.
  std::weak_ptr<App> weak = app;
  c.install.end_process = [weak](int code) {
    if (auto strong = weak.lock()) strong->exit(code);
  };
  // A deployment (or a test) may register bounds of its own.
  if (const auto* limits = app->states().try_get<UpdateRequestLimits>()) c.limits = *limits;
  c.http.user_agent = config.product_name.empty()
                          ? std::string("updater")
                          : config.product_name + " updater/" + c.current_version;
  return Updater::build(std::move(c));
}

}  // namespace fw
