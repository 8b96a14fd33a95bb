#include "src/lib/run.h"

#include <pthread.h>

#include "config/app_context.h"
#include "framework/builder.h"
#include "framework/notification/notification_service.h"
#include "framework/panic.h"
#include "src/commands/updater/update_manager.h"
#include "src/lib/setup.h"

namespace velmorika {

void run() { run_with(build_app_context); }

void run_with(const ContextBuilder& builder) {
  pthread_setname_np(pthread_self(), "main");
  fw::Builder app_builder;
  app_builder.setup(setup_app);
  app_builder.manage(UpdateManager{});
  app_builder.manage(fw::NotificationService("Velmorika POS"));
  fw::Context context = create_context_on_thread(builder, embedded_assets());
  auto app = app_builder.build(std::move(context));
  if (!app) fw::fatal_exit("error while running the application: " + app.error());
  fw::run(*app);
}

}  // namespace velmorika
