// app/windows_message_log.cpp: where a Windows program's lines go when it has no standard
// streams. The game is a GUI program, so a double click starts it without a console and without
// standard handles: what it writes there is lost. It then writes them to
// %LOCALAPPDATA%\fourfall\fourfall.log, a file of this machine (not of the roaming profile, as a
// log is about the machine it ran on), rewritten by every run so that it holds the last run's
// lines and stays short. A program started with its output sent somewhere (a terminal, a test,
// `wine fourfall.exe > out.txt`) keeps writing there.
#include <cstdio>

#include "app/message_log.h"
#include "app/windows_folders.h"
#include "app/windows_text.h"

namespace fourfall {
namespace {

// Whether the process was given somewhere to write this standard stream.
bool leadsSomewhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void routeMessages() {
    const bool output = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool errors = leadsSomewhere(STD_ERROR_HANDLE);
    if (output && errors) return;
    const std::string machineFolder = knownFolder(FOLDERID_LocalAppData);
    if (machineFolder.empty()) return;
    const std::string folder = machineFolder + "\\fourfall";
    CreateDirectoryW(widen(folder).c_str(), nullptr);
    const std::wstring log = widen(folder + "\\fourfall.log");
    // Emptied once, then each stream appends: both write to its end, so their lines keep the order
    // they were written in.
    const HANDLE emptied = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (emptied == INVALID_HANDLE_VALUE) return;
    CloseHandle(emptied);
    for (FILE* stream : {stdout, stderr}) {
        if ((stream == stdout ? output : errors) || _wfreopen(log.c_str(), L"a", stream) == nullptr)
            continue;
        // Each line is in the file as soon as it is written, also when the program then crashes.
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
}

}  // namespace fourfall
