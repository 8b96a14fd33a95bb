#include "framework/updater/updater_plugin.h"

namespace fw {

// Returns a plugin whose only setting is its name, "updater".
Plugin updater_plugin() {
  Plugin plugin;
  plugin.name = "updater";
  return plugin;
}

}  // namespace fw
