#pragma once
// The kick_drawer command: opens the cash drawer wired to a receipt
// printer's drawer port by sending it the ESC/POS pulse as one raw job.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "framework/spooler/spooler.h"
#include "src/commands/print/print_result.h"

namespace velmorika {

// ESC p m t1 t2 with m = 0 (pin 2), t1 = 25 and t2 = 250: a 50 ms on,
// 500 ms off pulse.
inline constexpr std::array<std::uint8_t, 5> kDrawerPulse{0x1B, 0x70, 0x00, 0x19, 0xFA};
inline constexpr std::string_view kDrawerDocName = "Cash Drawer";

// printer: the page's argument (absent or blank means the default printer).
fw::Result<PrintResult> kick_drawer(fw::Spooler& spooler,
                                    const std::optional<std::string>& printer);

}  // namespace velmorika
