// app/browser_settings.cpp: where a browser keeps the settings: the page's local storage.
#include <emscripten.h>

#include "app/settings.h"

namespace fourfall {
namespace {

// A page that refuses storage (private windows may) only loses the choice.
EM_JS(int, stored_muted, (), {
    try {
        return localStorage.getItem("fourfall.muted") != "1" ? 0 : 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, store_muted, (int muted), {
    try {
        localStorage.setItem("fourfall.muted", muted ? "1" : "0");
    } catch (e) {
    }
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
