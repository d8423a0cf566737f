// app/windows_posix_stand_in.h: the POSIX file calls that atomic_file.cpp and settings.cpp make,
// as MinGW's C library has them, so that those two files build for Windows unchanged. The
// Windows build alone puts this header in front of them (app/CMakeLists.txt), until they have
// Windows versions of their own, which keep their files in the player's application data folder
// and replace a file in one step: here a rename still refuses to replace an existing file.
#pragma once

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// No descriptor is inherited by another program, and none follows links, which Windows files do
// not have. Binary mode rides on the flag every open of those files names: without it the C
// library turns each line feed written into a carriage return and a line feed.
#define O_CLOEXEC _O_BINARY
#define O_NOFOLLOW 0
#define O_NONBLOCK 0
// A folder cannot be opened as a file on Windows: the flush of a folder fails to open, and is
// skipped as the best effort it is.
#define O_DIRECTORY 0

inline int mkdir(const char* path, int /*mode*/) {
    return _mkdir(path);
}

inline int fsync(int fd) {
    return _commit(fd);
}

inline int lstat(const char* path, struct stat* info) {
    return stat(path, info);
}
