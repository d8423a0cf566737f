// app/windows_folders.cpp: the player's folders on Windows. The settings and the best games live
// in the roaming application data folder (%APPDATA%\fourfall), which follows the player from
// machine to machine where the profile roams.
//
// The folder comes from the shell rather than from the APPDATA variable: the variable is a copy a
// parent process may have changed or left out (a launcher, a scheduled task), it says nothing of a
// folder redirected since, and getenv would give it in the ANSI code page, which cannot hold
// every name a user may have where Windows ignores the manifest's UTF-8 (before Windows 10 1903).
// The shell's answer is the folder itself, in UTF-16.
#include "app/windows_folders.h"

#include "app/user_folders.h"
#include "app/windows_text.h"

namespace fourfall {

std::string knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = narrow(path);
    // Freed whether or not the call succeeded, as the shell asks.
    CoTaskMemFree(path);
    return folder;
}

std::string settingsPath() {
    const std::string folder = knownFolder(FOLDERID_RoamingAppData);
    return folder.empty() ? "" : folder + "\\fourfall\\settings";
}

std::string dataFolder() {
    return knownFolder(FOLDERID_RoamingAppData);
}

std::string recordsPath() {
    const std::string folder = dataFolder();
    return folder.empty() ? "" : folder + "\\fourfall\\records";
}

std::string whyNoDataFolder() {
    return "Windows names no application data folder for this user";
}

}  // namespace fourfall
