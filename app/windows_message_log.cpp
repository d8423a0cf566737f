// app/windows_message_log.cpp: where a Windows program's lines go when it has no standard
// streams. The game is a GUI program, so a double click starts it without a console and without
// standard handles: what it writes there is lost. It then writes them to
// %LOCALAPPDATA%\fourfall\fourfall.log, a file of this machine (not of the roaming profile, as a
// log is about the machine it ran on), rewritten by every run so that it holds the last run's
// lines and stays short. A program started with its output sent somewhere (a terminal, a test,
// `wine fourfall.exe > out.txt`) keeps writing there.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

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

// Makes the C library's stream write to the log, as descriptor number (1 or 2). A stream that
// started without a handle is marked as having no descriptor at all (-2): writes to it are
// dropped, and Wine's freopen refuses to reopen it. So the log is put under the stream's own
// number and the stream given that number back, which works whatever the mark was.
void writeToLog(FILE* stream, int number, int log) {
    if (_dup2(log, number) != 0) return;
    stream->_file = number;
    // Each line is in the file as soon as it is written, also when the program then crashes.
    std::setvbuf(stream, nullptr, _IONBF, 0);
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
    // In text mode, as the streams are: its lines end as those of an output sent to a file do.
    const int log = _wopen(widen(folder + "\\fourfall.log").c_str(),
                           _O_WRONLY | _O_CREAT | _O_TRUNC | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (log < 0) return;
    // Both streams share the one open file, and so its position: their lines keep their order.
    if (!output) writeToLog(stdout, 1, log);
    if (!errors) writeToLog(stderr, 2, log);
    _close(log);
}

}  // namespace fourfall
