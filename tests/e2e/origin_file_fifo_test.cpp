// The real shell started with a FIFO where the persisted POS origin lives:
// it is no origin file, so the shell comes up on the configured origin and
// answers the page, instead of waiting forever for a writer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "src/commands/network/runtime_origin.h"
#include "tests/support/driven_shell.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(OriginFile, AFifoInItsPlaceCountsAsNoFile) {
  test_support::TempDir data_home;
  const auto file = data_home.path() / std::string(velmorika::kAppIdentifier) /
                    std::string(velmorika::kRuntimeOriginFileName);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);

  test_support::DrivenShell shell({{"XDG_DATA_HOME", data_home.path().string()}});
  const nlohmann::json origin =
      shell.step("return await window.__SHELL__.core.invoke('get_runtime_origin');");
  EXPECT_EQ(origin, (nlohmann::json{{"ok", true}, {"value", shell.pos().origin()}}))
      << shell.diagnostics();
  EXPECT_TRUE(std::filesystem::is_fifo(file));
}

}  // namespace
