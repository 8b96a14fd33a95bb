// Calls per second of the URL parser over the web platform suite's inputs,
// and of normalize_pos_origin over typical origin texts.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/url/url.h"
#include "src/commands/network/pos_origin.h"
#include "tests/support/url_suite.h"

namespace {

using Clock = std::chrono::steady_clock;

// One suite case. The base is parsed here, outside the timed loop, so only the input's own parse
// is measured.
struct Input {
  std::string text;
  std::optional<fw::Url> base;
};

std::vector<Input> suite_inputs() {
  std::vector<Input> inputs;
  for (const auto& entry : test_support::load_url_suite()) {
    // Only object entries carry an "input"; others are skipped.
    if (!entry.is_object()) continue;
    Input input{entry.at("input").get<std::string>(), std::nullopt};
    if (entry.contains("base") && entry.at("base").is_string()) {
      input.base = fw::Url::parse(entry.at("base").get<std::string>());
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

// Runs `call` over the inputs for at least the given time; returns calls/s.
template <class F>
double calls_per_second(std::size_t count, F&& call, double seconds = 0.5) {
  std::size_t calls = 0;
  // Volatile, and each call's result is added in, so the compiler has to keep every call.
  volatile std::size_t sink = 0;
  const auto start = Clock::now();
  std::chrono::duration<double> elapsed{};
  // Only whole passes over all inputs are timed, so calls is always a multiple of count. With
  // count 10 and passes of 0.06 s, the loop stops after 9 passes: 90 calls in 0.54 s gives about
  // 167 calls/s.
  do {
    for (std::size_t i = 0; i < count; ++i) sink = sink + call(i);
    calls += count;
    elapsed = Clock::now() - start;
  } while (elapsed.count() < seconds);
  // The divisor is the elapsed time after the last pass, not the 0.5 s target.
  return static_cast<double>(calls) / elapsed.count();
}

void row(const char* name, double rate) { std::printf("%-44s %14.0f\n", name, rate); }

}  // namespace

int main() {
  const auto suite = suite_inputs();
  // The cases cover whitespace and a trailing newline, uppercase with a default port, query and
  // fragment, IPv4 shorthand, IPv6, a non-ASCII host, plain http, a path, and no scheme.
  const std::vector<std::string> origins = {
      "https://pos.example.com",
      "  https://pos.example.com/\n",
      "HTTPS://POS.Example.COM:443/?tenant=4#top",
      "http://localhost:5173",
      "http://127.1",
      "http://[0:0:0:0:0:0:0:1]:3000",
      "https://b\xC3\xBC"
      "cher.example",
      "http://pos.example.com",
      "https://pos.example.com/shop",
      "pos.example.com",
  };

  std::printf("%-44s %14s\n", "benchmark", "calls/s");
  // Success counts 1 and failure 0, so failing suite inputs are timed too.
  row("Url::parse, URL suite inputs (with base)", calls_per_second(suite.size(), [&](auto i) {
        const auto& in = suite[i];
        return fw::Url::parse(in.text, in.base ? &*in.base : nullptr).has_value() ? 1u : 0u;
      }));
  // A count of 1 repeats the same string on every call.
  row("Url::parse + href, https origin", calls_per_second(1, [](auto) {
        return fw::Url::parse("https://pos.example.com:8443/a/b?c#d")->href().size();
      }));
  row("normalize_pos_origin, typical inputs", calls_per_second(origins.size(), [&](auto i) {
        return velmorika::normalize_pos_origin(origins[i]).has_value() ? 1u : 0u;
      }));
  // Each origin also gets its own row, timed for 0.1 s. The label is cut to 30 characters and
  // newlines become spaces, so each row stays on one line.
  for (const auto& origin : origins) {
    std::string label = "  normalize " + origin.substr(0, 30);
    for (char& c : label) {
      if (c == '\n') c = ' ';
    }
    row(label.c_str(),
        calls_per_second(
            1, [&](auto) { return velmorika::normalize_pos_origin(origin).has_value() ? 1u : 0u; },
            0.1));
  }
  return 0;
}
