/*
 * Reacts when the main window's web process ends. Each such event either reloads the POS URL
 * resolved at that moment or, once the reload budget refuses, replaces the view with the bundled
 * splash page, edited to say the page stopped and to offer a retry link. The splash comes from the
 * app's bundled /index.html and is changed by plain text replacement. The URL is escaped before it
 * goes into the link, and load or navigate failures are only written to stderr.
 */
#include "src/lib/main_view_recovery.h"

#include <cstdio>

#include "framework/assets.h"
#include "framework/url/url.h"
#include "src/commands/network/runtime_origin.h"
#include "src/lib/reload_budget.h"

namespace velmorika {
namespace {

// Escapes the five characters that matter in HTML text and quoted attributes; for example a&b"c
// becomes a&amp;b&quot;c.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Replaces only the first occurrence and reports whether there was one; when there is none, the
// text is left unchanged.
bool replace_first(std::string& text, std::string_view what, std::string_view with) {
  auto at = text.find(what);
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

std::string pos_url_in_force() {
  const std::string origin = resolve_runtime_origin(system_app_data_dir());
  auto url = fw::Url::parse(origin);
  // An origin that parses is given in the URL library's href form; one that does not parse is used
  // exactly as resolved.
  return url ? url->href() : origin;
}

std::string splash_page(const fw::App& app) {
  const auto& assets = app.context().assets;
  // Missing assets or a missing /index.html give an empty page, and the stopped line then stands
  // alone.
  if (!assets) return {};
  auto page = fw::resolve_asset(*assets, "/index.html");
  if (!page) return {};
  return std::string(page->bytes.begin(), page->bytes.end());
}

void show_stopped_splash(const fw::App& app, fw::Window& window) {
  const std::string url =
      std::string(fw::asset_scheme) + "://" + std::string(fw::asset_host) + "/index.html";
  // The page is loaded with the bundled index.html's asset URL as its address; a failure is only
  // logged.
  if (auto shown = window.load_html(stopped_splash_page(splash_page(app), pos_url_in_force()), url);
      !shown)
    std::fprintf(stderr, "could not show the splash page: %s\n", shown.error().c_str());
}

}  // namespace

std::string stopped_splash_page(std::string_view splash, std::string_view pos_url) {
  const std::string line = "<p class=\"stopped\">" + std::string(kPosPageStoppedText) +
                           " <a href=\"" + html_escaped(pos_url) + "\" style=\"color:#fff\">" +
                           std::string(kRetryText) + "</a></p>";
  std::string page(splash);
  // Nothing is connecting any more: no spinner, and the stopped line where
  // the connecting line was.
  replace_first(page, "<div class=\"spinner\"></div>", "");
  // Falls back in turn: the connecting line, else just before </body>, else the end of the page,
  // so the stopped line always appears.
  if (replace_first(page, "<p>Connecting to your shop…</p>", line)) return page;
  if (replace_first(page, "</body>", line + "</body>")) return page;
  return page + line;
}

void attach_main_view_recovery(const fw::AppHandle& app,
                               const std::shared_ptr<fw::Window>& window) {
  std::weak_ptr<fw::App> weak_app = app;
  std::weak_ptr<fw::Window> weak_window = window;
  // One budget per attached window, shared through the pointer by every event its handler
  // receives.
  auto budget = std::make_shared<ReloadBudget>(kMainViewReloadLimit, kMainViewReloadWindow);
  // The handler holds the app and window only weakly, so it does not keep them alive; once either
  // is gone, the event is ignored.
  window->on_event([weak_app, weak_window, budget](const fw::WindowEvent& event) {
    if (event.kind != fw::WindowEventKind::web_process_terminated) return;
    auto app = weak_app.lock();
    auto window = weak_window.lock();
    if (!app || !window) return;
    if (!budget->take(ReloadBudget::Clock::now())) {
      std::fprintf(stderr,
                   "the POS page stopped %zu times within %lld s; showing the splash page\n",
                   kMainViewReloadLimit + 1, static_cast<long long>(kMainViewReloadWindow.count()));
      show_stopped_splash(*app, *window);
      return;
    }
    // Resolved again: the origin may have changed since the page loaded.
    const std::string url = pos_url_in_force();
    std::fprintf(stderr, "the POS page's web process ended; loading %s again\n", url.c_str());
    if (auto loaded = window->navigate(url); !loaded)
      std::fprintf(stderr, "could not load the POS page again: %s\n", loaded.error().c_str());
  });
}

}  // namespace velmorika
