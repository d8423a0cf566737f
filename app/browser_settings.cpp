// app/browser_settings.cpp: where a browser keeps the settings: the page's storage.
#include <emscripten.h>

#include "app/settings.h"

namespace fourfall {
namespace {

// The page keeps the choice through its storage hooks (Module.storage, by the short names of
// web/storage.js); a page refused storage (private windows may), or without the hooks, only
// loses it.
EM_JS(int, stored_muted, (), {
    if (!Module.storage) return 0;
    return Module.storage.get("muted") == "1" ? 1 : 0;
});
EM_JS(void, store_muted, (int muted), {
    if (Module.storage) Module.storage.set("muted", muted ? "1" : "0");
    if (Module.soundChanged) Module.soundChanged(!!muted);
});

}  // namespace

Settings loadSettings() {
    return Settings{.muted = stored_muted() != 0};
}

void saveSettings(const Settings& settings) {
    store_muted(settings.muted ? 1 : 0);
}

}  // namespace fourfall
