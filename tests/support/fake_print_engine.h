#pragma once
// A print engine for unit tests: it records every call in order (for example
// "put_page_width(2.244)"), fails any call on demand, can return an empty
// interface, and hands the completion callback of a print to the test, which
// decides when (and how often) the engine reports. Comes with a pause on a
// virtual clock, so jobs with long waits run instantly and every pause is
// seen.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/print/loop_pause.h"
#include "framework/print/print_engine.h"

namespace test_support {

class FakePrintEngine {
 public:
  FakePrintEngine();
  ~FakePrintEngine();

  // Set up by the test. Call names: "core_webview", "query_environment6",
  // "create_print_settings", "query_settings2", "query_printing", "print",
  // and each setter by its name ("put_page_width", ...).
  std::map<std::string, fw::PrintCallError> failing;
  std::vector<std::string> empty_results;  // these queries succeed with nothing
  bool no_core_webview = false;
  // Runs inside print() after it has been recorded; the default keeps the
  // callback in `completion` for later.
  std::function<void(const fw::PrintCompletedCallback&)> on_print;

  // Read back by the test.
  std::vector<std::string> calls;
  fw::PrintCompletedCallback completion;  // of the last print

  fw::PrintController& controller();
  fw::PrintEnvironment& environment();

  // Call names in `calls` without their arguments.
  std::vector<std::string> call_names() const;
  bool called(const std::string& name) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// A virtual clock: pause() advances it and records the duration, and runs
// the test's hook (which can make the engine report at a chosen time).
class FakeLoopPause final : public fw::LoopPause {
 public:
  std::chrono::steady_clock::time_point now() const override { return now_; }
  void pause(std::chrono::milliseconds duration) override;

  std::vector<std::chrono::milliseconds> pauses;
  std::function<void(std::chrono::milliseconds elapsed)> on_pause;
  std::chrono::milliseconds elapsed() const;

 private:
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point now_{};
};

}  // namespace test_support
