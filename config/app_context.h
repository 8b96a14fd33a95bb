#pragma once
// The application context: configuration, embedded splash page, default
// window icon, package information and access policy, built once at start-up.
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/assets.h"
#include "framework/context.h"

namespace velmorika {

// The embedded asset map: "/index.html", the Brotli-compressed splash page.
fw::BrotliAssets::Map embedded_assets();

// The default window icon: 32 x 32 raw RGBA, 4,096 bytes.
std::span<const std::uint8_t> default_window_icon_rgba();

// own_commands: the names the shell's command table serves; the access policy
// grants exactly these.
fw::Context build_app_context(fw::BrotliAssets::Map assets,
                              std::span<const std::string_view> own_commands);

}  // namespace velmorika
