// app/settings.h: what the player chose and the program keeps between runs: whether sound is
// muted. On the desktop a small text file (desktop_settings.cpp, in the folder user_folders.h
// names), in a browser the page's local storage (browser_settings.cpp); the build takes one.
#pragma once

#include <string>

namespace fourfall {

struct Settings {
    bool muted = false;
};

// Reads the settings at path. A missing file gives the defaults silently; a file that cannot be
// read or understood gives the defaults and one line on the error stream, and is left as it is.
Settings loadSettings(const std::string& path);

// Writes the settings to a new file beside path and renames it over path, creating the folders
// if need be, so that a crash leaves either the old file or the new one. False, after one line on
// the error stream, when they cannot be written; the old file is then left untouched.
bool saveSettings(const std::string& path, const Settings& settings);

// The program's own settings: from the settings file, or from the page's storage in a browser.
Settings loadSettings();
void saveSettings(const Settings& settings);

}  // namespace fourfall
