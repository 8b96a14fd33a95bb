#pragma once
// One downloaded, signature-verified update waiting for installation.
#include <string>

#include "framework/updater/updater.h"

namespace velmorika {

struct DownloadedUpdate {
  fw::Update update;    // as the check returned it; handed back for install
  std::string version;  // a copy of the update's version
  std::string bytes;    // the whole verified installer
};

}  // namespace velmorika
