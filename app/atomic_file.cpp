// app/atomic_file.cpp: reading, writing and setting aside the program's small files, the same
// steps on every system, each one a call of the system's own (app/file_calls.h) so that every step
// that can fail is seen failing.
#include "app/atomic_file.h"

#include <utility>

#include "app/file_calls.h"

namespace fourfall {

using namespace file_calls;

namespace {

// Makes each missing folder above path.
bool makeParents(const std::string& path, std::string& why) {
    for (size_t at = rootLength(path); at < path.size(); ++at) {
        if (!isSeparator(path[at])) continue;
        const std::string folder = path.substr(0, at);
        if (makeFolder(folder)) continue;
        why = failure("cannot make the folder", folder, lastError());
        return false;
    }
    return true;
}

bool writeAll(File file, std::string_view text) {
    while (!text.empty()) {
        size_t written = 0;
        if (!writeSome(file, text, written) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

FileRead readSmallFile(const std::string& path, size_t maxBytes, std::string& text,
                       std::string& why) {
    File file{};
    const FileRead opened = openToRead(path, file, why);
    if (opened != FileRead::Read) return opened;
    // One byte more than allowed tells a file that is too large, however large it is.
    std::string buffer(maxBytes + 1, '\0');
    size_t got = 0;
    while (got < buffer.size()) {
        size_t part = 0;
        if (!readSome(file, buffer.data() + got, buffer.size() - got, part)) {
            why = failure("cannot read", path, lastError());
            closeFile(file);
            return FileRead::Failed;
        }
        if (part == 0) break;
        got += part;
    }
    closeFile(file);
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
    // a whole file of their own rather than one file between them. A crash may leave it behind;
    // nothing reads it.
    const std::string fresh = path + ".new." + std::to_string(processId());
    File file{};
    if (!createToWrite(fresh, file)) {
        why = failure("cannot make", fresh, lastError());
        return false;
    }
    // The whole text is on the disk before the move can make it the file.
    bool done = writeAll(file, text) && flushToDisk(file);
    std::string error = done ? "" : lastError();
    if (!closeFile(file) && done) {
        done = false;
        error = lastError();
    }
    if (!done) {
        why = failure("cannot write", fresh, error);
    } else if (!moveFile(fresh, path, true)) {
        done = false;
        why = failure("cannot replace", path, lastError());
    }
    if (!done) {
        removeFile(fresh);
        return false;
    }
    syncFolderOf(path);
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
    if (moveFile(path, aside, taken)) return true;
    if (lastErrorWasMissing()) {
        aside.clear();
        return true;
    }
    why = "cannot move " + path + " to " + aside + ": " + lastError();
    aside.clear();
    return false;
}

}  // namespace fourfall
