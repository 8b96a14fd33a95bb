// Start-up: the context thread, its stack and its fatal paths; managed state.
#include <gtest/gtest.h>
#include <pthread.h>

#include "framework/app.h"
#include "framework/panic.h"
#include "framework/state.h"
#include "src/lib/context_thread.h"
#include "src/lib/run.h"
#include "src/lib/shell_context.h"

namespace {

// The builder runs on the thread that create_context_on_thread starts, so the pthread calls inside
// it read that thread's own stack size and name; the results are checked only after the call
// returns. EXPECT_GE allows a stack that is larger than the requested size.
TEST(ContextThread, BuildsTheContextOnAnEightMegabyteStack) {
  std::size_t stack = 0;
  std::string name;
  auto context = velmorika::create_context_on_thread(
      [&](fw::BrotliAssets::Map assets) {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        // Linux thread names hold at most 15 characters plus a terminator, so a zeroed 16-byte
        // buffer fits any name and stays terminated.
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        return velmorika::shell_app_context(std::move(assets));
      },
      velmorika::embedded_assets());
  EXPECT_GE(stack, velmorika::context_thread_stack);
  EXPECT_EQ(name, "app-context");
  EXPECT_EQ(context.config.identifier, "com.velmorika.posdesktop");
}

TEST(ContextThreadDeathTest, AFailingBuilderWritesOneLineAndExits101WithoutAWindow) {
  // The context is built before the display is opened, so no window can appear.
  EXPECT_EXIT(velmorika::run_with([](fw::BrotliAssets::Map) -> fw::Context {
                // The builder panics, and run_with must turn that into exactly one stderr line and
                // exit code 101. The ^ and $ anchors allow no other output.
                fw::panic("constant failed to parse");
              }),
              testing::ExitedWithCode(101),
              "^creating the application context panicked: constant failed to parse\n$");
}

struct NeverManaged {};

TEST(ManagedStateDeathTest, LookupOfAnUnregisteredTypeIsFatalWithTheTypeName) {
  fw::StateRegistry registry;
  // Calling get for a type that was never managed panics, and fatal_on_panic turns that into exit
  // 101. The message uses the type's name as it is spelled, including the anonymous-namespace
  // prefix.
  EXPECT_EXIT(fw::fatal_on_panic([&] { registry.get<NeverManaged>(); }),
              testing::ExitedWithCode(101),
              "state\\(\\) called before manage\\(\\) for \\(anonymous namespace\\)::NeverManaged");
}

TEST(ManagedState, OneValuePerTypeAndTheFirstIsKept) {
  fw::StateRegistry registry;
  // Only the first manage of a type returns true. The second call returns false and leaves 1
  // stored, and each type keeps its own slot.
  EXPECT_TRUE(registry.manage<int>(1));
  EXPECT_FALSE(registry.manage<int>(2));
  EXPECT_EQ(registry.get<int>(), 1);
  EXPECT_TRUE(registry.manage<std::string>("x"));
  EXPECT_EQ(registry.get<std::string>(), "x");
}

}  // namespace
