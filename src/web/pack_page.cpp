// The pack loader's page on the web: the page's clock (emscripten_get_now, the page's
// performance.now()) and its calls out, answered by shell.js.
#include <emscripten.h>

#include "web/pack_loader.h"

namespace web {

namespace {

// Tells the page how far the pack has come (for its progress bar).
EM_JS(void, web_pack_progress, (double arrived, double total), {
  if (Module.onPackProgress) Module.onPackProgress(arrived, total);
});

// Asks the page to fetch one file (it answers through animals_pack_done).
EM_JS(void, web_pack_fetch,
      (int id, const char* url, const char* file, double bytes, const char* hash),
      { Module.packFetch(id, UTF8ToString(url), UTF8ToString(file), bytes, UTF8ToString(hash)); });

// Tells the page whether the pack's server has stopped answering (several failures in a row) or
// answers again.
EM_JS(void, web_pack_trouble, (int failing), {
  if (Module.onPackTrouble) Module.onPackTrouble(!!failing);
});

// Asks the page to pump the loader again in `ms` milliseconds.
EM_JS(void, web_pack_wake, (double ms), {
  if (Module.packWake) clearTimeout(Module.packWake);
  Module.packWake = setTimeout(
      function() {
        Module.packWake = 0;
        Module._animals_pack_pump();
      },
      ms);
});

class WebPage final : public PackPage {
 public:
  double now() override { return emscripten_get_now(); }
  void fetch(std::size_t id, const std::string& url, const std::string& file, std::uint64_t bytes,
             const std::string& hash) override {
    web_pack_fetch(static_cast<int>(id), url.c_str(), file.c_str(), static_cast<double>(bytes),
                   hash.c_str());
  }
  void progress(std::uint64_t arrived, std::uint64_t total) override {
    web_pack_progress(static_cast<double>(arrived), static_cast<double>(total));
  }
  void trouble(bool failing) override { web_pack_trouble(failing ? 1 : 0); }
  void wake(double ms) override { web_pack_wake(ms); }
};

// The page holds nothing of its own: one serves every loader.
PackPage& webPage() {
  static WebPage page;
  return page;
}

}  // namespace

PackLoader::PackLoader() : PackLoader(webPage()) {}

}  // namespace web
