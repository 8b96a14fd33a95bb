#pragma once
// The update service as an application plugin. Its settings are the
// "updater" entry of the configuration's plugin settings; each check or
// download builds its updater from them (build_app_updater).
#include "framework/app.h"

namespace fw {

Plugin updater_plugin();

}  // namespace fw
