// app/windows_file_calls.cpp: the calls beneath the program's small files on Windows, the system's
// wide calls so that a path in any script works. A rename there does not replace a file that
// exists, and a folder is made without a mode: MoveFileExW and CreateDirectoryW do what rename and
// mkdir do elsewhere.
#include <algorithm>

#include "app/file_calls.h"
#include "app/windows_text.h"

namespace fourfall::file_calls {
namespace {

// The most one ReadFile or WriteFile call is asked to move, well inside its 32-bit count.
constexpr size_t kChunk = 1 << 20;

// The error of the last call here that failed, taken at once: the wide names' memory goes back
// before the caller asks why, and the system may say something else by then.
thread_local DWORD lastFailure = 0;

bool failed() {
    lastFailure = GetLastError();
    return false;
}

bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

HANDLE handleOf(File file) {
    return reinterpret_cast<HANDLE>(file);
}

File fileOf(HANDLE handle) {
    return reinterpret_cast<File>(handle);
}

}  // namespace

std::string lastError() {
    return systemMessage(lastFailure);
}

bool lastErrorWasMissing() {
    return missing(lastFailure);
}

FileRead openToRead(const std::string& path, File& file, std::string& why) {
    const std::wstring name = widen(path);
    // Shared for every use, deleting and renaming too, so that another copy of the program can
    // replace the file while this one reads it.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missing(error)) {
            why.clear();
            return FileRead::Missing;
        }
        // A folder cannot be opened as a file at all: the system says only "access denied".
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            why = path + " is a folder";
            return FileRead::Folder;
        }
        why = failure("cannot open", path, systemMessage(error));
        return FileRead::Failed;
    }
    // A device (CON, NUL, a serial port) or a pipe is no file of ours, and could keep a read
    // waiting for ever.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        why = path + " is not a regular file";
        CloseHandle(handle);
        return FileRead::Failed;
    }
    file = fileOf(handle);
    return FileRead::Read;
}

bool readSome(File file, char* into, size_t room, size_t& got) {
    DWORD part = 0;
    const auto asked = static_cast<DWORD>(std::min(room, kChunk));
    if (ReadFile(handleOf(file), into, asked, &part, nullptr) == 0) return failed();
    got = part;
    return true;
}

bool createToWrite(const std::string& path, File& file) {
    const std::wstring name = widen(path);
    // Shared with no one while it is written: no one reads half a file.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    file = fileOf(handle);
    return true;
}

bool writeSome(File file, std::string_view text, size_t& written) {
    DWORD part = 0;
    const auto asked = static_cast<DWORD>(std::min(text.size(), kChunk));
    if (WriteFile(handleOf(file), text.data(), asked, &part, nullptr) == 0) return failed();
    written = part;
    return true;
}

bool flushToDisk(File file) {
    return FlushFileBuffers(handleOf(file)) != 0 || failed();
}

bool closeFile(File file) {
    return CloseHandle(handleOf(file)) != 0 || failed();
}

// "C:\", or "\\server\share\".
size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        size_t at = 2;
        for (int separators = 0; at < path.size() && separators < 2; ++at)
            if (isSeparator(path[at])) ++separators;
        return at;
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool makeFolder(const std::string& path) {
    return CreateDirectoryW(widen(path).c_str(), nullptr) != 0 ||
           GetLastError() == ERROR_ALREADY_EXISTS || failed();
}

// Write-through: the move itself is on the disk too when the call returns.
bool moveFile(const std::string& from, const std::string& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), flags) != 0 || failed();
}

void removeFile(const std::string& path) {
    DeleteFileW(widen(path).c_str());
}

bool nothingAt(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The move wrote through already.
void syncFolderOf(const std::string& /*path*/) {}

unsigned long processId() {
    return GetCurrentProcessId();
}

}  // namespace fourfall::file_calls
