// app/settings.cpp: the settings file, one "name=value" line per setting. Nothing here may end
// the program: a bad file costs the player the remembered choice, never the game.
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fourfall {
namespace {

// The longest settings file read: ours is a dozen bytes, so anything larger is not ours.
constexpr std::streamsize kMaxSettingsBytes = 4096;

void complain(const std::string& path, const std::string& what) {
    std::cerr << "Settings " << path << ": " << what << "; using the defaults\n" << std::flush;
}

// Creates each missing directory above path.
bool makeParents(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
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

std::string settingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] != '\0') return std::string(config) + "/fourfall/settings";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/fourfall/settings";
    return "";
}

Settings loadSettings(const std::string& path) {
    Settings settings;
    struct stat info {};
    if (path.empty() || (stat(path.c_str(), &info) != 0 && errno == ENOENT)) return settings;
    std::ifstream file(path, std::ios::binary);
    if (!file || S_ISDIR(info.st_mode)) {
        complain(path, S_ISDIR(info.st_mode) ? "is a directory" : "cannot be read");
        return settings;
    }
    std::string text(static_cast<size_t>(kMaxSettingsBytes) + 1, '\0');
    file.read(text.data(), kMaxSettingsBytes + 1);
    if (file.bad()) {
        complain(path, "cannot be read");
        return settings;
    }
    text.resize(static_cast<size_t>(file.gcount()));
    Settings read;
    if (text.size() > static_cast<size_t>(kMaxSettingsBytes) || !parse(text, read)) {
        complain(path, "is damaged");
        return settings;
    }
    return read;
}

bool saveSettings(const std::string& path, const Settings& settings) {
    if (path.empty()) return false;
    const std::string fresh = path + ".new";
    bool written = makeParents(path);
    if (written) {
        std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
        file << "muted=" << (settings.muted ? 1 : 0) << "\n";
        file.close();
        written = static_cast<bool>(file);
    }
    if (written && std::rename(fresh.c_str(), path.c_str()) == 0) return true;
    const int error = errno;
    std::remove(fresh.c_str());
    std::cerr << "Settings " << path << ": cannot be written: " << std::strerror(error) << "\n"
              << std::flush;
    return false;
}

#ifdef __EMSCRIPTEN__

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

Settings loadSettings() {
    return Settings{.muted = stored_muted() != 0};
}

void saveSettings(const Settings& settings) {
    store_muted(settings.muted ? 1 : 0);
}

#else

Settings loadSettings() {
    return loadSettings(settingsPath());
}

void saveSettings(const Settings& settings) {
    saveSettings(settingsPath(), settings);
}

#endif

}  // namespace fourfall
