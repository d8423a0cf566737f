// app/desktop_records.h: the records file of the desktop programs, in the user's data folder
// (app/user_folders.h says which on each platform).
#pragma once

#include <string>

#include "app/records.h"

namespace fourfall {

// Reads the table from the file at path. A missing file gives an empty table silently; one that
// cannot be read or holds something refused gives what could be read (often nothing), marked
// damaged, and one line on the error stream. The file itself is left as it is.
Records loadRecords(const std::string& path);

// Saves the table to path, whole or not at all. A damaged file is first set aside whole (as
// path.damaged); when that cannot be done nothing is written. False, after one line on the error
// stream, when the table could not be saved.
bool saveRecords(const std::string& path, Records& records);

}  // namespace fourfall
