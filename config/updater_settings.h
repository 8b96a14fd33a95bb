#pragma once
// The build's update settings (cmake/build_kind.cmake). They are defined in a
// source file CMake generates, as arrays of their own, so the executable holds
// each one whole and a check of a built package can find it there.

namespace velmorika::build {

extern const char updater_endpoint[];
// Base64 of the minisign public-key file that signs updates.
extern const char updater_pubkey[];

}  // namespace velmorika::build
