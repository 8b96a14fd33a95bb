#pragma once
// The lines the shell evaluates in the POS page to tell it the network
// status, as tests expect them word for word.
#include <string>

namespace test_support::status_push {

inline const std::string kOnline = "window.__DESKTOP_NATIVE__?.emitNetworkStatus?.(\"online\");";
inline const std::string kOffline = "window.__DESKTOP_NATIVE__?.emitNetworkStatus?.(\"offline\");";
inline const std::string kDegraded =
    "window.__DESKTOP_NATIVE__?.emitNetworkStatus?.(\"degraded\");";

}  // namespace test_support::status_push
