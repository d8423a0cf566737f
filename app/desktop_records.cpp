// app/desktop_records.cpp: the desktop's store of the best games: a small text file in the user's
// data folder, replaced whole at every save. Nothing here ends the program: a store that fails
// costs the player the kept games, never the game.
#include "app/desktop_records.h"

#include <iostream>

#include "app/atomic_file.h"
#include "app/user_folders.h"

namespace fourfall {
namespace {

void say(const std::string& what) {
    std::cerr << "Records: " << what << "\n" << std::flush;
}

// The one line about a records file that was not taken whole.
void sayDamaged(const std::string& why, size_t kept) {
    say(why + "; playing with " +
        (kept == 0 ? std::string("no games kept") : std::to_string(kept) + " of its games") +
        ", the file is set aside before the next save");
}

}  // namespace

Records loadRecords(const std::string& path) {
    if (path.empty()) return {};
    std::string text, why;
    const FileRead read = readSmallFile(path, kRecordsTextLimit, text, why);
    if (read == FileRead::Missing) return {};
    if (read != FileRead::Read) {
        sayDamaged(why, 0);
        return Records{.games = {}, .damaged = true};
    }
    Records records = parseRecords(text, why);
    if (records.damaged) sayDamaged(path + ": " + why, records.games.size());
    return records;
}

bool saveRecords(const std::string& path, Records& records) {
    if (path.empty()) {
        say("no folder to keep them in, as " + whyNoDataFolder());
        return false;
    }
    std::string why, aside;
    if (records.damaged) {
        if (!setFileAside(path, aside, why)) {
            say(why + "; the table is not saved");
            return false;
        }
        records.damaged = false;
    }
    if (!writeFileAtomically(path, formatRecords(records), why)) {
        say(why + "; the table is not saved");
        return false;
    }
    return true;
}

Records loadRecords() {
    return loadRecords(recordsPath());
}

bool saveRecords(Records& records) {
    return saveRecords(recordsPath(), records);
}

}  // namespace fourfall
