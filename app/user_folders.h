// app/user_folders.h: where the desktop program keeps its files among the player's own folders.
// Each platform names them its own way: xdg_folders.cpp (the XDG base directories of Linux) or
// windows_folders.cpp (the application data folder); the build takes one of the two.
#pragma once

#include <string>

namespace fourfall {

// The settings file: $XDG_CONFIG_HOME/fourfall/settings, or ~/.config/fourfall/settings when
// XDG_CONFIG_HOME is unset or empty; %APPDATA%\fourfall\settings on Windows. Empty when no such
// folder is known.
std::string settingsPath();

// The user's folder for the data programs keep: $XDG_DATA_HOME when it is set to an absolute
// path, otherwise ~/.local/share; %APPDATA% on Windows. Empty when none is known.
std::string dataFolder();

// The records file: <data folder>/fourfall/records; empty when there is no data folder.
std::string recordsPath();

// Why there is no data folder, for the line that says the records had nowhere to go.
std::string whyNoDataFolder();

}  // namespace fourfall
