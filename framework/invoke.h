#pragma once
// One page call as the framework hands it to a command handler.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/json.h"
#include "framework/result.h"

namespace fw {

class App;
class Window;
using AppHandle = std::shared_ptr<App>;

// The arguments: a JSON value, or raw bytes when the page sent a byte payload.
using InvokeBody = std::variant<Json, std::vector<std::uint8_t>>;

// Sends exactly one reply to the calling page, from any thread. Later replies
// are ignored; a responder dropped without a reply sends nothing.
class Responder {
 public:
  using Sink = std::function<void(Result<Json>)>;
  Responder() = default;
  explicit Responder(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

  void resolve(Json value) const { send(std::move(value)); }
  void reject(std::string text) const { send(error(std::move(text))); }
  void reply(Result<Json> result) const { send(std::move(result)); }
  bool replied() const { return state_ && state_->done.load(); }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    Sink sink;
    std::atomic<bool> done{false};
  };
  void send(Result<Json> result) const {
    if (!state_ || state_->done.exchange(true)) return;
    if (state_->sink) state_->sink(std::move(result));
  }
  std::shared_ptr<State> state_;
};

struct Invoke {
  std::string command;
  InvokeBody body;
  std::shared_ptr<Window> window;  // the window hosting the calling page
  std::string webview_label;
  std::string url;  // the calling page's URL, as the engine reports it
  Responder responder;
  AppHandle app;
};

// Takes the call over when it serves the name (returns true) and then owes
// exactly one reply; returns false to leave it unanswered.
using InvokeHandler = std::function<bool(Invoke& call)>;

}  // namespace fw
