// app/atomic_file.cpp: reading, writing and setting aside the program's small files with the
// system's own calls, so that every step that can fail is seen failing.
#include "app/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fourfall {
namespace {

std::string reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// Makes each missing folder above path.
bool makeParents(const std::string& path, std::string& why) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            why = reason("cannot make the folder", folder, errno);
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Flushes the folder that holds path, so that a rename in it survives a power cut too. Best
// effort: the file itself is already whole on the disk.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

FileRead readSmallFile(const std::string& path, size_t maxBytes, std::string& text,
                       std::string& why) {
    // Non-blocking, so that a pipe put where the file belongs cannot hold the program up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A path through something that is not a folder holds no file either: there is nothing
        // to set aside, and the save says why it cannot write there.
        if (errno == ENOENT || errno == ENOTDIR) {
            why = errno == ENOTDIR ? reason("cannot open", path, errno) : "";
            return FileRead::Missing;
        }
        why = reason("cannot open", path, errno);
        return FileRead::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        why = path + (folder ? " is a folder" : " is not a regular file");
        close(fd);
        return folder ? FileRead::Folder : FileRead::Failed;
    }
    // One byte more than allowed tells a file that is too large, however large it is.
    std::string buffer(maxBytes + 1, '\0');
    size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t part = read(fd, buffer.data() + got, buffer.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) {
            why = reason("cannot read", path, errno);
            close(fd);
            return FileRead::Failed;
        }
        if (part == 0) break;
        got += static_cast<size_t>(part);
    }
    close(fd);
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
    const std::string fresh = path + ".new." + std::to_string(getpid());
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = reason("cannot make", fresh, errno);
        return false;
    }
    // write() keeps no buffer of ours, so fsync alone puts the whole text on the disk before the
    // rename can make it the file.
    bool done = writeAll(fd, text) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (!done) {
        why = reason("cannot write", fresh, error);
    } else if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        done = false;
        why = reason("cannot replace", path, errno);
    }
    if (!done) {
        unlink(fresh.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool setFileAside(const std::string& path, std::string& aside, std::string& why) {
    for (int n = 1; n <= kAsideNames; ++n) {
        aside = asideName(path, n);
        struct stat info {};
        if (lstat(aside.c_str(), &info) != 0 && errno == ENOENT) break;
    }
    if (std::rename(path.c_str(), aside.c_str()) == 0) return true;
    if (errno == ENOENT) {
        aside.clear();
        return true;
    }
    why = "cannot move " + path + " to " + aside + ": " + std::strerror(errno);
    aside.clear();
    return false;
}

}  // namespace fourfall
