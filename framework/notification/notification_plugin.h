#pragma once
// The desktop-notification service as an application plugin: registers the
// NotificationService, named after the product, as managed state.
#include "framework/app.h"

namespace fw {

Plugin notification_plugin();

}  // namespace fw
