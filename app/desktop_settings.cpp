// app/desktop_settings.cpp: where the desktop keeps the settings: a file in the player's
// configuration folder (app/user_folders.h says which on each platform).
#include "app/settings.h"
#include "app/user_folders.h"

namespace fourfall {

Settings loadSettings() {
    return loadSettings(settingsPath());
}

void saveSettings(const Settings& settings) {
    saveSettings(settingsPath(), settings);
}

}  // namespace fourfall
