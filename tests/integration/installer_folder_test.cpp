// Where a verified installer is written: a private folder under the
// application's own cache folder, never under $TMPDIR or /tmp, which
// hardened tills mount noexec (the installer could then never start).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "framework/updater/installer_launch.h"
#include "src/commands/updater/download_update.h"
#include "src/commands/updater/install_update.h"
#include "tests/support/installer_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_app_fixture.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symlink reports its own mode rather than its target's. Masking with 07777 keeps
// the permission bits plus setuid, setgid and sticky and drops the file-type bits, so the result
// compares directly with 0700. If lstat fails, the failure is recorded and the zeroed stat gives
// 0.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(InstallerFolder, TheInstallerRunsFromAPrivateFolderUnderTheAppsCacheNotTmp) {
  test_support::UpdateAppFixture f;
  // A TMPDIR nothing can be run from (here: nothing can even be made in it),
  // as on a till whose /tmp is mounted noexec.
  const fs::path unusable_tmp = f.temp().path() / "tmp-noexec";
  // A regular file takes the TMPDIR name, so no folder can be created under it.
  std::ofstream(unusable_tmp) << "not a folder";
  // Overwrites any existing TMPDIR and is left set for the rest of the process.
  setenv("TMPDIR", unusable_tmp.c_str(), 1);

  const fs::path record = f.temp().path() / "installer-record";
  // Offers a newer version whose installer is a script that writes what it was given to the record
  // file.
  f.offer("1.2.0", test_support::recording_installer_script(record));
  ASSERT_TRUE(velmorika::download_update(f.app()));
  // The responder may be called on another thread. It collects both a successful reply and an
  // error, so an empty list means it was never called.
  std::mutex mutex;
  std::vector<std::string> rejected;
  velmorika::apply_update_and_restart(f.app(),
                                      fw::Responder([&](fw::Result<nlohmann::ordered_json> r) {
                                        std::lock_guard lock(mutex);
                                        rejected.push_back(r ? r->dump() : r.error());
                                      }));
  // The record must show "--update", then "two words" as a single argument, then "ran".
  EXPECT_EQ(test_support::wait_for_installer_record(record),
            (std::vector<std::string>{"--update", "two words", "ran"}));
  // front() is only evaluated when the expectation fails, and the list is then non-empty.
  EXPECT_TRUE(rejected.empty()) << rejected.front();
  // The app was asked to end exactly once, with code 0.
  EXPECT_EQ(f.exit_codes(), std::vector<int>{0});

  // $XDG_CACHE_HOME/<identifier>/updates/<private folder>/installer
  const fs::path root =
      fs::path(std::getenv("XDG_CACHE_HOME")) / "com.velmorika.posdesktop" / "updates";
  // 0700 gives the owner full access and the group and others none.
  EXPECT_EQ(mode_of(root), 0700u);
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root)) folders.push_back(entry.path());
  // Exactly one entry: the private folder made for this install.
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(mode_of(folders[0]), 0700u);
  EXPECT_TRUE(fs::is_regular_file(folders[0] / "installer"));
}

// install_update gets a root that is a symlink to another folder or a world-writable folder. For
// each, it must refuse before writing anything and must not end the process.
TEST(InstallerFolder, ARootThatIsNotOurOwnPrivateFolderIsRefused) {
  test_support::TempDir temp;
  const fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directory(elsewhere);
  const fs::path shared = temp.path() / "shared";
  fs::create_directory(shared);
  // 0777 lets anyone write here, so the folder is not private to this user.
  fs::permissions(shared, fs::perms(0777));
  const fs::path link = temp.path() / "link";
  // Following this link would put the installer in "elsewhere".
  fs::create_directory_symlink(elsewhere, link);

  const fs::path record = temp.path() / "record";
  const std::string script = test_support::recording_installer_script(record);
  // The span views the script's own storage, so script must outlive every use of bytes.
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(script.data()),
                                             script.size());
  for (const fs::path& root : {link, shared}) {
    fw::InstallSettings settings;
    settings.install_root = root;
    bool ended = false;
    // Replaces ending the process with a flag, so a launch would show up here instead of ending
    // the test.
    settings.end_process = [&](int) { ended = true; };
    auto installed = fw::install_update(bytes, settings);
    ASSERT_FALSE(installed) << root;
    EXPECT_TRUE(installed.error().starts_with("refusing to write the installer under "))
        << installed.error();
    EXPECT_FALSE(ended);
  }
  // Nothing landed in either target, and the script never ran because no record exists.
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_empty(shared));
  EXPECT_FALSE(fs::exists(record));
}

}  // namespace
