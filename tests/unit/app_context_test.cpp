// The embedded splash page, the asset fallback order and the default icon.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "config/app_configuration.h"
#include "src/lib/shell_context.h"
#include "tests/support/paths.h"

namespace {

// Copies the raw bytes into a string so they can be compared with the file read from disk.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The page returned by the provider must equal splash/index.html byte for byte, so the embedded
// copy and the source file must change together.
TEST(SplashPage, DecompressesToThePageWithItsTexts) {
  auto context = velmorika::shell_app_context(velmorika::embedded_assets());
  auto page = context.assets->get("/index.html");
  ASSERT_TRUE(page);
  std::ifstream source(test_support::source_dir() / "splash/index.html", std::ios::binary);
  std::string expected((std::istreambuf_iterator<char>(source)), {});
  EXPECT_EQ(as_text(*page), expected);
  EXPECT_NE(expected.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(expected.find("<title>Velmorika POS</title>"), std::string::npos);
  EXPECT_NE(expected.find("<p>Connecting to your shop\u2026</p>"), std::string::npos);
  EXPECT_NE(expected.find("background: #0e2a5f;"), std::string::npos);
  // The page must contain no script tag and no three-dot sequence.
  EXPECT_EQ(expected.find("<script"), std::string::npos);
  EXPECT_EQ(expected.find("..."), std::string::npos);
  // Stored compressed, much smaller than the page.
  auto stored = velmorika::embedded_assets().at("/index.html");
  EXPECT_LT(stored.size(), expected.size() / 2);
}

// Unknown paths, including ones with other extensions such as "/a/b.css", resolve to the splash
// page, each typed "text/html".
TEST(SplashPage, EveryPathFallsBackToTheSplashPage) {
  auto context = velmorika::shell_app_context(velmorika::embedded_assets());
  struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"/index.html", "/index.html"}, {"", "/index.html"},          {"/", "/index.html"},
      {"/index", "/index.html"},      {"/pos/sale", "/index.html"}, {"/a/b.css", "/index.html"},
  };
  for (const auto& c : cases) {
    auto asset = fw::resolve_asset(*context.assets, c.path);
    ASSERT_TRUE(asset) << c.path;
    EXPECT_EQ(asset->key, c.key) << c.path;
    EXPECT_EQ(asset->mime_type, "text/html") << c.path;
  }
}

// A provider that records the keys it is asked for, to show the order.
class RecordingAssets : public fw::AssetProvider {
 public:
  explicit RecordingAssets(std::vector<std::string> present) : present_(std::move(present)) {}
  // Logs every key before looking it up, so the test sees the full order of attempts even when all
  // of them miss.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    asked.emplace_back(key);
    for (const auto& p : present_)
      if (p == key) return std::vector<std::uint8_t>{'x'};
    return std::nullopt;
  }
  // Mutable because get() is const yet must record each request.
  mutable std::vector<std::string> asked;

 private:
  std::vector<std::string> present_;
};

// For "/shop" the order is the path, then the path plus ".html", then the path plus "/index.html",
// then "/index.html"; the first hit wins, and a path without a leading slash is given one.
TEST(AssetResolution, TriesPathThenHtmlThenIndexThenRootIndex) {
  RecordingAssets none({});
  EXPECT_FALSE(fw::resolve_asset(none, "/shop"));
  EXPECT_EQ(none.asked,
            (std::vector<std::string>{"/shop", "/shop.html", "/shop/index.html", "/index.html"}));
  RecordingAssets html({"/shop.html", "/index.html"});
  EXPECT_EQ(fw::resolve_asset(html, "/shop")->key, "/shop.html");
  RecordingAssets dir({"/shop/index.html", "/index.html"});
  EXPECT_EQ(fw::resolve_asset(dir, "shop")->key, "/shop/index.html");
}

TEST(DefaultWindowIcon, EqualsThe32PixelImageOfTheIconFile) {
  auto icon = velmorika::default_window_icon_rgba();
  // 32 × 32 pixels at 4 bytes each make 4096 bytes.
  ASSERT_EQ(icon.size(), 4096u);

  std::ifstream in(test_support::source_dir() / "icons/icon.ico", std::ios::binary);
  std::vector<unsigned char> ico((std::istreambuf_iterator<char>(in)), {});
  // An ICO file opens with a 6-byte header followed by one 16-byte directory entry per image, so
  // six images need at least 102 bytes.
  ASSERT_GE(ico.size(), 6u + 16u * 6u);
  ASSERT_EQ(ico[4], 6);  // six images
  const unsigned expected_sizes[] = {32, 16, 24, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    const unsigned char* entry = ico.data() + 6 + 16 * i;
    // In the ICO directory a width byte of 0 stands for 256 pixels.
    EXPECT_EQ(entry[0] == 0 ? 256u : entry[0], expected_sizes[i]);
    EXPECT_EQ(entry[6] | (entry[7] << 8), 32);  // bits per pixel
    // Little-endian 32-bit offset of this image's data within the file.
    const unsigned offset = entry[12] | (entry[13] << 8) | (entry[14] << 16) | (entry[15] << 24);
    // Bytes 1 to 3 of a PNG signature read "PNG", so each image must be stored as PNG data.
    EXPECT_EQ(std::string(ico.begin() + offset + 1, ico.begin() + offset + 4), "PNG");
  }
  const unsigned char* first = ico.data() + 6;
  // The first entry is the 32-pixel image; its byte size and offset locate the PNG data that
  // gdk-pixbuf decodes below.
  const unsigned size = first[8] | (first[9] << 8) | (first[10] << 16) | (first[11] << 24);
  const unsigned offset = first[12] | (first[13] << 8) | (first[14] << 16) | (first[15] << 24);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, ico.data() + offset, size, nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_EQ(gdk_pixbuf_get_width(pixbuf), 32);
  // Rows are addressed through the rowstride because a pixbuf row may be padded beyond the 128
  // bytes of 32 RGBA pixels.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x)
      ASSERT_EQ(icon[y * 128 + x], pixels[y * stride + x]) << "at row " << y << " byte " << x;
  g_object_unref(loader);
}

// The checks pin the single window's label, size, limits and flags and the shape of the updater
// entry, so a change to a shipped value must be made here as well.
TEST(AppConfiguration, CarriesTheShippedValues) {
  auto context = velmorika::shell_app_context(velmorika::embedded_assets());
  const auto& config = context.config;
  EXPECT_EQ(config.product_name, "Velmorika POS");
  EXPECT_EQ(config.version, "1.1.29");
  EXPECT_EQ(config.identifier, "com.velmorika.posdesktop");
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& w = config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(std::tie(w.width, w.height), std::make_tuple(1280, 800));
  EXPECT_EQ(w.min_width, 1024);
  EXPECT_EQ(w.min_height, 700);
  EXPECT_FALSE(w.max_width);
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.center && w.resizable && w.visible && w.focus);
  EXPECT_FALSE(w.zoom_hotkeys_enabled);
  EXPECT_FALSE(w.incognito);
  // The updater entry: exactly endpoints then pubkey; the endpoint has no placeholders.
  const auto& updater = config.plugins.at("updater");
  ASSERT_EQ(updater.size(), 2u);
  EXPECT_EQ(updater.begin().key(), "endpoints");
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  EXPECT_EQ(updater["endpoints"][0].get<std::string>().find("{{"), std::string::npos);
  EXPECT_EQ(updater["pubkey"].get<std::string>().size(), 152u);
  EXPECT_EQ(context.package_info.description, "Windows desktop shell for Velmorika POS");
  EXPECT_EQ(context.package_info.crate_name, "velmorika-pos-desktop");
}

}  // namespace
