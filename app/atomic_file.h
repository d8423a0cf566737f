// app/atomic_file.h: the small files the program keeps between runs: read with a byte cap, written
// whole or not at all, and a damaged one set aside before anything takes its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fourfall {

// How a read of a small file went.
enum class FileRead { Read, Missing, TooLarge, Folder, Failed };

// Reads the whole file at path into text when it is a regular file of at most maxBytes bytes.
// Never reads more than maxBytes + 1 bytes, and never waits on a pipe or a device. On anything
// but Read, text is left as it was and why says what went wrong: when Missing, it is empty if
// nothing is there, and names the file in the way when path runs through one.
FileRead readSmallFile(const std::string& path, size_t maxBytes, std::string& text,
                       std::string& why);

// Writes text to a new file beside path, flushes it to the disk and renames it over path, making
// the missing folders above it: a crash or a full disk leaves either the old file or the new one,
// never a part of one. False, with why, when it cannot; path is then untouched and the new file
// is gone.
bool writeFileAtomically(const std::string& path, std::string_view text, std::string& why);

// How many names a damaged file may be set aside under before the last one is reused.
inline constexpr int kAsideNames = 9;

// The n-th name (1 to kAsideNames) a damaged file at path is set aside under.
inline std::string asideName(const std::string& path, int n) {
    std::string name = path + ".damaged";
    if (n > 1) name.append(".").append(std::to_string(n));
    return name;
}

// Moves the file at path aside whole, to the first of path.damaged, path.damaged.2, ...,
// path.damaged.9 that does not exist yet (the last one is replaced when all are taken), and names
// it in aside. True also when there is nothing at path any more (aside is then empty); false, with
// why, when the move fails: the file then stays where it was.
bool setFileAside(const std::string& path, std::string& aside, std::string& why);

}  // namespace fourfall
