// app/windows_atomic_file.cpp: reading, writing and setting aside the program's small files on
// Windows, with the system's wide calls so that a path in any script works. A rename there does
// not replace a file that exists, and a folder is made without a mode: MoveFileExW and
// CreateDirectoryW do what rename and mkdir do elsewhere.
#include <algorithm>
#include <utility>

#include "app/atomic_file.h"
#include "app/windows_text.h"

namespace fourfall {
namespace {

// The most one ReadFile or WriteFile call is asked to move, well inside its 32-bit count.
constexpr size_t kChunk = 1 << 20;

std::string reason(const std::string& what, const std::string& path, DWORD error) {
    return what + " " + path + ": " + systemMessage(error);
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// How much of path names where it starts, which no one makes: "C:\", or "\\server\share\".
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

// Makes each missing folder above path. A file where a folder belongs passes here and fails the
// file's own creation, which then says why.
bool makeParents(const std::string& path, std::string& why) {
    for (size_t at = rootLength(path); at < path.size(); ++at) {
        if (!isSeparator(path[at])) continue;
        const std::string folder = path.substr(0, at);
        if (CreateDirectoryW(widen(folder).c_str(), nullptr) != 0) continue;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) continue;
        why = reason("cannot make the folder", folder, error);
        return false;
    }
    return true;
}

bool writeAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        const auto part = static_cast<DWORD>(std::min(text.size(), kChunk));
        if (WriteFile(file, text.data(), part, &written, nullptr) == 0 || written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

// Whether nothing at all is at path.
bool nothingAt(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

FileRead readSmallFile(const std::string& path, size_t maxBytes, std::string& text,
                       std::string& why) {
    const std::wstring name = widen(path);
    // Shared for every use, deleting and renaming too, so that another copy of the program can
    // replace the file while this one reads it.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            why.clear();
            return FileRead::Missing;
        }
        // A folder cannot be opened as a file at all: the system says only "access denied".
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            why = path + " is a folder";
            return FileRead::Folder;
        }
        why = reason("cannot open", path, error);
        return FileRead::Failed;
    }
    // A device (CON, NUL, a serial port) or a pipe is no file of ours, and could keep a read
    // waiting for ever.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        why = path + " is not a regular file";
        CloseHandle(file);
        return FileRead::Failed;
    }
    // One byte more than allowed tells a file that is too large, however large it is.
    std::string buffer(maxBytes + 1, '\0');
    size_t got = 0;
    while (got < buffer.size()) {
        DWORD part = 0;
        const auto asked = static_cast<DWORD>(std::min(buffer.size() - got, kChunk));
        if (ReadFile(file, buffer.data() + got, asked, &part, nullptr) == 0) {
            why = reason("cannot read", path, GetLastError());
            CloseHandle(file);
            return FileRead::Failed;
        }
        if (part == 0) break;
        got += part;
    }
    CloseHandle(file);
    if (got > maxBytes) {
        why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return FileRead::TooLarge;
    }
    buffer.resize(got);
    text = std::move(buffer);
    return FileRead::Read;
}

bool writeFileAtomically(const std::string& path, std::string_view text, std::string& why) {
    if (!makeParents(path, why)) return false;
    // A name of this process's own, so that two copies of the program saving at once each write
    // a whole file of their own. A crash may leave it behind; nothing reads it.
    const std::string fresh = path + ".new." + std::to_string(GetCurrentProcessId());
    const std::wstring freshName = widen(fresh);
    // Shared with no one while it is written: no one reads half a file.
    const HANDLE file = CreateFileW(freshName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = reason("cannot make", fresh, GetLastError());
        return false;
    }
    // The whole text is on the disk before the move can make it the file.
    bool done = writeAll(file, text) && FlushFileBuffers(file) != 0;
    DWORD error = GetLastError();
    if (CloseHandle(file) == 0 && done) {
        done = false;
        error = GetLastError();
    }
    if (!done) {
        why = reason("cannot write", fresh, error);
    } else if (MoveFileExW(freshName.c_str(), widen(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        // Write-through: the move itself is on the disk too when the call returns.
        done = false;
        why = reason("cannot replace", path, GetLastError());
    }
    if (!done) {
        DeleteFileW(freshName.c_str());
        return false;
    }
    return true;
}

bool setFileAside(const std::string& path, std::string& aside, std::string& why) {
    bool taken = true;
    for (int n = 1; n <= kAsideNames && taken; ++n) {
        aside = asideName(path, n);
        taken = !nothingAt(aside);
    }
    // Replacing is asked for only when every name is taken: a folder set aside (a records file
    // may be one) moves only without it.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (taken ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(widen(path).c_str(), widen(aside).c_str(), flags) != 0) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        aside.clear();
        return true;
    }
    why = "cannot move " + path + " to " + aside + ": " + systemMessage(error);
    aside.clear();
    return false;
}

}  // namespace fourfall
