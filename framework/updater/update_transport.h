#pragma once
// Which addresses the updater may fetch from: HTTPS anywhere, plain HTTP only
// on this machine (loopback test servers and a local mirror).
#include <string_view>

#include "framework/result.h"

namespace fw {

Status check_update_transport(std::string_view url);

}  // namespace fw
