// app/file_calls.h: the system's own calls beneath the small files the program keeps
// (app/atomic_file.cpp), one file of them a kind of system: posix_file_calls.cpp for Linux and the
// browser, windows_file_calls.cpp for Windows. Each fails as the system does and says nothing;
// lastError() then tells why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/atomic_file.h"

namespace fourfall::file_calls {

// An open file as the system numbers it: a descriptor, or a handle.
using File = std::intptr_t;

// What the system said about the last of these calls that failed.
std::string lastError();

// Whether the last of these calls that failed found nothing at its path.
bool lastErrorWasMissing();

// A failure's one line: what could not be done, to which path, and the system's words for why.
inline std::string failure(const std::string& what, const std::string& path,
                           const std::string& error) {
    return what + " " + path + ": " + error;
}

// Opens the file at path for reading without ever waiting on a pipe or a device. Read, with file
// open, when it is a regular file; otherwise what readSmallFile answers, with its why, and nothing
// is left open.
FileRead openToRead(const std::string& path, File& file, std::string& why);

// Reads up to room bytes into into, and how many in got (0 at the end of the file).
bool readSome(File file, char* into, size_t room, size_t& got);

// Makes a new, empty file at path for writing (or empties the one there), unshared while it is
// written.
bool createToWrite(const std::string& path, File& file);

// Writes up to the whole of text, and how much of it in written.
bool writeSome(File file, std::string_view text, size_t& written);

// Puts what was written to file on the disk.
bool flushToDisk(File file);

// Closes file; false when the system reports a failure in closing it.
bool closeFile(File file);

// How much of path names where it starts, which no one makes ("/", "C:\", "\\server\share\").
size_t rootLength(const std::string& path);

// Whether c separates the names of a path.
bool isSeparator(char c);

// Makes the folder at path; true also when there is one already, or a file where it belongs (the
// file's own creation then fails and says why).
bool makeFolder(const std::string& path);

// Moves the file or folder at from to to, replacing what is there when replace is set (a system
// whose move always replaces a file does so either way).
bool moveFile(const std::string& from, const std::string& to, bool replace);

// Removes the file at path, if it can.
void removeFile(const std::string& path);

// Whether nothing at all is at path.
bool nothingAt(const std::string& path);

// Flushes the folder that holds path, so that a move in it survives a power cut too, where the
// move itself does not. Best effort: the file itself is already whole on the disk.
void syncFolderOf(const std::string& path);

// This process's number, to give its new files names of their own.
unsigned long processId();

}  // namespace fourfall::file_calls
