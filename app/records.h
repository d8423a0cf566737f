// app/records.h: the best games, kept between runs: the table of the ten best finished games,
// its text form, and the platform's store that keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "game/score.h"

namespace fourfall {

// How many games the table keeps.
inline constexpr size_t kKeptGames = 10;

// The largest values a kept game may have: far beyond any game played (level 999999 takes six
// million clears), and few enough digits that a row always fits its box. A file that claims more
// is refused.
inline constexpr uint32_t kMostPoints = 99'999'999;
inline constexpr uint32_t kMostCleared = 9'999'999;
inline constexpr uint32_t kHighestLevel = 999'999;

// The longest row formatRecordRow gives: rank 10 and every value at its largest.
inline constexpr size_t kLongestRecordRow = 43;

// The longest text a store may hand the table: ten games take a few hundred bytes, so anything
// longer is not ours and is refused before it is read any further.
inline constexpr size_t kRecordsTextLimit = 4096;

// One finished game: its counters and the day it was played, as YYYY-MM-DD.
struct Record {
    uint32_t score = 0;
    uint32_t level = 1;
    uint32_t cleared = 0;
    std::string day;
};

// The kept games, best first; among equal scores the earlier game stays ahead.
struct Records {
    std::vector<Record> games;
    // The store held something that was refused: it is set aside whole before the next save, so
    // that nothing the player had is overwritten.
    bool damaged = false;
};

// Whether a game could have ended this way: a real day, a level from 1 and counters within the
// largest values above, with each level past the first won by a clear and each clear worth a
// point at least.
bool isPlausible(const Record& record);

// Puts a finished game into the table where it belongs and gives its rank, 1 for the best; 0 when
// it does not make the ten best (or is not plausible), and the table is then unchanged.
int placeRecord(Records& records, const Record& record);

// The table's text: the version line, then one "score level cleared YYYY-MM-DD" line per game.
std::string formatRecords(const Records& records);

// Reads a table from its text. Lines that are not a plausible game are refused one by one, and
// the games past the ten best are dropped; a text without our version line, or longer than any
// table of ours, is refused whole. When anything was refused, the result is marked damaged and
// problem says what (the first fault seen); otherwise problem is empty.
Records parseRecords(std::string_view text, std::string& problem);

// One row of the table for the screen: "1  12345  L7  C42  2026-12-18", at most kLongestRecordRow
// characters for any plausible game.
std::string formatRecordRow(int rank, const Record& record);

// The day of the moment now, on the local clock, as YYYY-MM-DD.
std::string dayOf(std::time_t now);

// A finished game's record from its counters, dated today.
Record recordOf(const brel::Score& score, std::time_t now = std::time(nullptr));

// The kept games from the platform's store: the records file on the desktop, the page's local
// storage in a browser. A store that cannot be read or understood gives an empty table (or the
// games it could read) and one line on the error stream; it is set aside before the next save.
Records loadRecords();

// Saves the table to the platform's store, whole or not at all; a damaged store is set aside
// first. False, after one line on the error stream, when it cannot be saved.
bool saveRecords(Records& records);

// Puts a finished game into the table and, when it placed, saves the table to the platform's
// store; gives its rank (0 when it did not place). A store that cannot be written costs one line
// on the error stream and nothing else: the table in memory still holds the game.
int recordGame(Records& records, const Record& record);

}  // namespace fourfall
