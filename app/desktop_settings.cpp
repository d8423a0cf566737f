// app/desktop_settings.cpp: where the desktop keeps the settings: a file in the player's
// configuration folder.
#include <cstdlib>
#include <string>

#include "app/settings.h"

namespace fourfall {
namespace {

// The player's configuration folder: $XDG_CONFIG_HOME, or ~/.config when that is unset or empty;
// empty when neither that nor HOME is known.
std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] != '\0') return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
    return "";
}

}  // namespace

std::string settingsPath() {
    const std::string folder = configFolder();
    return folder.empty() ? "" : folder + "/fourfall/settings";
}

Settings loadSettings() {
    return loadSettings(settingsPath());
}

void saveSettings(const Settings& settings) {
    saveSettings(settingsPath(), settings);
}

}  // namespace fourfall
