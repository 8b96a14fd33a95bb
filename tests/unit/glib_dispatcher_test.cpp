// The GLib dispatcher runs posted work on the thread that made it, also when
// that thread is not inside the loop at the moment of the post (during
// start-up, or between iterations of a hand-run loop): GLib would otherwise
// let the posting worker take the idle context and run the work itself.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/dispatcher.h"

namespace {

TEST(GlibDispatcher, WorkPostedFromAWorkerRunsOnTheMainThreadOnly) {
  auto dispatcher = fw::make_glib_dispatcher();
  const auto main_thread = std::this_thread::get_id();
  std::atomic<bool> ran = false;
  std::thread::id ran_on;
  std::thread worker([&] {
    dispatcher->post([&] {
      ran_on = std::this_thread::get_id();
      ran = true;
    });
  });
  worker.join();
  EXPECT_FALSE(ran) << "the work ran on the posting worker";
  for (int i = 0; i < 100 && !ran; ++i) g_main_context_iteration(nullptr, FALSE);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran_on, main_thread);
}

}  // namespace
