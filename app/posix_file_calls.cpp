// app/posix_file_calls.cpp: the calls beneath the program's small files on Linux and in the
// browser's POSIX-like file system: descriptors, errno, and a rename that replaces.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/file_calls.h"

namespace fourfall::file_calls {

std::string lastError() {
    return std::strerror(errno);
}

bool lastErrorWasMissing() {
    return errno == ENOENT;
}

FileRead openToRead(const std::string& path, File& file, std::string& why) {
    // Non-blocking, so that a pipe put where the file belongs cannot hold the program up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A path through something that is not a folder holds no file either: there is nothing
        // to set aside, and the save says why it cannot write there.
        if (errno == ENOENT || errno == ENOTDIR) {
            why = errno == ENOTDIR ? failure("cannot open", path, lastError()) : "";
            return FileRead::Missing;
        }
        why = failure("cannot open", path, lastError());
        return FileRead::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        why = path + (folder ? " is a folder" : " is not a regular file");
        close(fd);
        return folder ? FileRead::Folder : FileRead::Failed;
    }
    file = fd;
    return FileRead::Read;
}

bool readSome(File file, char* into, size_t room, size_t& got) {
    for (;;) {
        const ssize_t part = read(static_cast<int>(file), into, room);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return false;
        got = static_cast<size_t>(part);
        return true;
    }
}

bool createToWrite(const std::string& path, File& file) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    file = fd;
    return true;
}

bool writeSome(File file, std::string_view text, size_t& written) {
    for (;;) {
        const ssize_t part = write(static_cast<int>(file), text.data(), text.size());
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return false;
        written = static_cast<size_t>(part);
        return true;
    }
}

// write() keeps no buffer of ours, so fsync alone puts the whole text on the disk.
bool flushToDisk(File file) {
    return fsync(static_cast<int>(file)) == 0;
}

bool closeFile(File file) {
    return close(static_cast<int>(file)) == 0;
}

// A path's first character is its root ("/") or part of a name: never a folder's end.
size_t rootLength(const std::string& path) {
    return path.empty() ? 0 : 1;
}

bool isSeparator(char c) {
    return c == '/';
}

bool makeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// rename replaces a file at to whether asked or not; a folder takes to's place only when to is
// a free name or an empty folder.
bool moveFile(const std::string& from, const std::string& to, bool /*replace*/) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void removeFile(const std::string& path) {
    unlink(path.c_str());
}

bool nothingAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

void syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

unsigned long processId() {
    return static_cast<unsigned long>(getpid());
}

}  // namespace fourfall::file_calls
