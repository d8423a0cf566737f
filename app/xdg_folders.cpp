// app/xdg_folders.cpp: the player's folders on Linux and other Unix desktops, as the XDG base
// directories name them.
#include <cstdlib>
#include <string>

#include "app/user_folders.h"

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

std::string dataFolder() {
    // A relative XDG_DATA_HOME is ignored, as the folder would change with the working directory.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share";
    return "";
}

std::string recordsPath() {
    const std::string folder = dataFolder();
    return folder.empty() ? "" : folder + "/fourfall/records";
}

std::string whyNoDataFolder() {
    return "neither XDG_DATA_HOME nor HOME is set";
}

}  // namespace fourfall
