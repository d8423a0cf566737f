// app/settings.cpp: the settings file, one "name=value" line per setting. Nothing here may end
// the program: a bad file costs the player the remembered choice, never the game.
#include "app/settings.h"

#include <iostream>
#include <sstream>

#include "app/atomic_file.h"

namespace fourfall {
namespace {

// The longest settings file read: ours is a dozen bytes, so anything larger is not ours.
constexpr size_t kMaxSettingsBytes = 4096;

void complain(const std::string& path, const std::string& what) {
    std::cerr << "Settings " << path << ": " << what << "; using the defaults\n" << std::flush;
}

// Parses the file's text; false when a line is not one of ours.
bool parse(const std::string& text, Settings& settings) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (line == "muted=1")
            settings.muted = true;
        else if (line == "muted=0")
            settings.muted = false;
        else
            return false;
    }
    return true;
}

}  // namespace

Settings loadSettings(const std::string& path) {
    const Settings defaults;
    if (path.empty()) return defaults;
    std::string text, why;
    switch (readSmallFile(path, kMaxSettingsBytes, text, why)) {
        case FileRead::Read:
            break;
        case FileRead::Missing:
            // Nothing there is the first run; a path through a file is a place nothing can be.
            if (!why.empty()) complain(path, "cannot be read");
            return defaults;
        case FileRead::Folder:
            complain(path, "is a directory");
            return defaults;
        case FileRead::TooLarge:
            complain(path, "is damaged");
            return defaults;
        case FileRead::Failed:
            complain(path, "cannot be read");
            return defaults;
    }
    Settings read;
    if (!parse(text, read)) {
        complain(path, "is damaged");
        return defaults;
    }
    return read;
}

bool saveSettings(const std::string& path, const Settings& settings) {
    if (path.empty()) return false;
    std::string why;
    if (writeFileAtomically(path, settings.muted ? "muted=1\n" : "muted=0\n", why)) return true;
    std::cerr << "Settings " << path << ": cannot be written: " << why << "\n" << std::flush;
    return false;
}

}  // namespace fourfall
