// app/windows_folders.h: the folders Windows keeps for each user, as the shell names them.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace fourfall {

// The folder the shell knows by id (FOLDERID_RoamingAppData, FOLDERID_LocalAppData, ...), in
// UTF-8; empty when it names none.
std::string knownFolder(REFKNOWNFOLDERID id);

}  // namespace fourfall
