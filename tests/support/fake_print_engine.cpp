/*
 * Fakes the chain of print interfaces a caller walks: the controller gives a web view, which gives
 * its printing interface, and the environment gives settings. Each call appends its name, with any
 * argument in parentheses, to the engine's calls. Naming a call in failing makes it return that
 * error, and naming it in empty_results makes it return an empty value. print keeps the completion
 * callback so the test can finish the job. FakeLoopPause advances a fake clock instead of
 * sleeping.
 */
#include "tests/support/fake_print_engine.h"

#include <algorithm>
#include <sstream>

namespace test_support {

using namespace fw;

namespace {

template <class T>
std::string show(const T& value) {
  // boolalpha makes a bool show as "true" or "false" rather than 1 or 0.
  std::ostringstream out;
  out << std::boolalpha << value;
  return out.str();
}

}  // namespace

// One object per interface, all writing into the engine's record.
struct FakePrintEngine::Parts {
  explicit Parts(FakePrintEngine& e) : engine(e), settings(std::make_shared<Settings>(e)) {}

  FakePrintEngine& engine;

  // The call is recorded even when it then fails. failing is looked up by the bare name, so an
  // entry fails every argument; for example put_page_width with 80 is logged as
  // "put_page_width(80)" and fails under the key "put_page_width".
  PrintCall record(const std::string& name, const std::string& argument = "") {
    engine.calls.push_back(argument.empty() ? name : name + "(" + argument + ")");
    if (auto it = engine.failing.find(name); it != engine.failing.end())
      return std::unexpected(it->second);
    return {};
  }
  template <class T>
  PrintQuery<T> query(const std::string& name, T value) {
    // A failure takes precedence over empty_results. The empty value T{} is nullptr for the
    // pointer queries and an empty shared_ptr for create_print_settings.
    if (auto done = record(name); !done) return std::unexpected(done.error());
    if (std::ranges::count(engine.empty_results, name)) return T{};
    return value;
  }

  struct Settings final : PrintSettings, PrintSettings2 {
    explicit Settings(FakePrintEngine& e) : engine(e) {}
    FakePrintEngine& engine;
    // Settings holds only the engine, so it reaches record through engine.parts_, which is set
    // once Parts is fully built.
    PrintCall rec(const std::string& name, const std::string& argument) {
      return engine.parts_->record(name, argument);
    }
    PrintCall put_should_print_backgrounds(bool v) override {
      return rec("put_should_print_backgrounds", show(v));
    }
    PrintCall put_should_print_header_and_footer(bool v) override {
      return rec("put_should_print_header_and_footer", show(v));
    }
    // Enums are recorded by their integer value.
    PrintCall put_orientation(PrintOrientation v) override {
      return rec("put_orientation", show(int(v)));
    }
    PrintCall put_page_width(double v) override { return rec("put_page_width", show(v)); }
    PrintCall put_page_height(double v) override { return rec("put_page_height", show(v)); }
    PrintCall put_margin_top(double v) override { return rec("put_margin_top", show(v)); }
    PrintCall put_margin_bottom(double v) override { return rec("put_margin_bottom", show(v)); }
    PrintCall put_margin_left(double v) override { return rec("put_margin_left", show(v)); }
    PrintCall put_margin_right(double v) override { return rec("put_margin_right", show(v)); }
    // One object implements both settings interfaces, so the query returns this.
    PrintQuery<PrintSettings2*> query_settings2() override {
      return engine.parts_->query<PrintSettings2*>("query_settings2", this);
    }
    PrintCall put_printer_name(const std::string& v) override { return rec("put_printer_name", v); }
    PrintCall put_color_mode(PrintColorMode v) override {
      return rec("put_color_mode", show(int(v)));
    }
    PrintCall put_media_size(PrintMediaSize v) override {
      return rec("put_media_size", show(int(v)));
    }
  };

  struct Environment final : PrintEnvironment, PrintEnvironment6 {
    explicit Environment(Parts& p) : parts(p) {}
    Parts& parts;
    PrintQuery<PrintEnvironment6*> query_environment6() override {
      return parts.query<PrintEnvironment6*>("query_environment6", this);
    }
    PrintQuery<std::shared_ptr<PrintSettings>> create_print_settings() override {
      return parts.query<std::shared_ptr<PrintSettings>>("create_print_settings", parts.settings);
    }
  };

  struct WebView final : CoreWebView, PrintingWebView {
    explicit WebView(Parts& p) : parts(p) {}
    Parts& parts;
    PrintQuery<PrintingWebView*> query_printing() override {
      return parts.query<PrintingWebView*>("query_printing", this);
    }
    // A failed print neither stores the callback nor calls on_print. The settings argument is not
    // recorded.
    PrintCall print(PrintSettings&, PrintCompletedCallback on_completed) override {
      if (auto done = parts.record("print"); !done) return done;
      parts.engine.completion = on_completed;
      if (parts.engine.on_print) parts.engine.on_print(on_completed);
      return {};
    }
  };

  struct Controller final : PrintController {
    explicit Controller(Parts& p) : parts(p) {}
    Parts& parts;
    // Logged directly rather than through record, so failing cannot make this call fail;
    // no_core_webview makes it return null instead.
    std::shared_ptr<CoreWebView> core_webview() override {
      parts.engine.calls.push_back("core_webview");
      if (parts.engine.no_core_webview) return nullptr;
      return parts.webview;
    }
  };

  // Initialised in the Parts constructor with the engine. Environment hands out this same shared
  // object from create_print_settings.
  std::shared_ptr<Settings> settings;
  Environment environment{*this};
  std::shared_ptr<WebView> webview = std::make_shared<WebView>(*this);
  Controller controller{*this};
};

FakePrintEngine::FakePrintEngine() : parts_(std::make_unique<Parts>(*this)) {}
FakePrintEngine::~FakePrintEngine() = default;

PrintController& FakePrintEngine::controller() { return parts_->controller; }
PrintEnvironment& FakePrintEngine::environment() { return parts_->environment; }

std::vector<std::string> FakePrintEngine::call_names() const {
  std::vector<std::string> names;
  // The name is cut at the first "(", so "put_orientation(1)" becomes "put_orientation". A call
  // without an argument has no "(", so find returns npos and substr keeps the whole string.
  for (const auto& call : calls) names.push_back(call.substr(0, call.find('(')));
  return names;
}

bool FakePrintEngine::called(const std::string& name) const {
  return std::ranges::count(call_names(), name) > 0;
}

// Nothing sleeps: each pause is logged and added to the fake clock. For example, pauses of 100 ms
// and 250 ms give on_pause an elapsed time of 350 ms.
void FakeLoopPause::pause(std::chrono::milliseconds duration) {
  pauses.push_back(duration);
  now_ += duration;
  if (on_pause) on_pause(elapsed());
}

std::chrono::milliseconds FakeLoopPause::elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
}

}  // namespace test_support
