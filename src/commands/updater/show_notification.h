#pragma once
// One desktop notification through the framework's notification service.
#include <string>

#include "framework/app.h"

namespace velmorika {

void show_notification(fw::App& app, const std::string& title, const std::string& body);

}  // namespace velmorika
