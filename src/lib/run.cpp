#include "src/lib/run.h"

#include <pthread.h>

#include "framework/builder.h"
#include "framework/ipc/page_calls.h"
#include "framework/notification/notification_plugin.h"
#include "framework/panic.h"
#include "framework/shell/shell_plugin.h"
#include "framework/updater/updater_plugin.h"
#include "src/commands/network/app_config.h"
#include "src/commands/network/runtime_origin.h"
#include "src/commands/updater/update_manager.h"
#include "src/lib/invoke_handler.h"
#include "src/lib/setup.h"
#include "src/lib/shell_context.h"

namespace velmorika {

void run() { run_with(shell_app_context); }

void run_with(const ContextBuilder& builder) {
  pthread_setname_np(pthread_self(), "main");
  fw::Builder app_builder;
  app_builder.plugin(fw::shell_plugin());
  app_builder.plugin(fw::updater_plugin());
  app_builder.plugin(fw::notification_plugin());
  // The access check reads the POS origin in force at every call, so an
  // origin change moves the admitted pages with it.
  app_builder.manage(
      fw::RemoteOriginSource{[] { return resolve_runtime_origin(system_app_data_dir()); }});
  // Before UpdateManager: a health client that cannot be built never keeps
  // the update state from being registered.
  app_builder.manage(AppConfig());
  app_builder.manage(UpdateManager{});
  app_builder.setup(setup_app);
  app_builder.invoke_handler(invoke_handler);
  app_builder.show_windows_early();
  fw::Context context = create_context_on_thread(builder, embedded_assets());
  auto app = app_builder.build(std::move(context));
  if (!app) fw::fatal_exit("error while running the application: " + app.error());
  fw::run(*app);
}

}  // namespace velmorika
