// app/records.cpp: the table of the best games and its text form. Everything a store hands us is
// checked here before it reaches the screen: a value too large for its box or a day that is not
// one never gets into the table.
#include "app/records.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace fourfall {
namespace {

// The first line of every records text; a table of another layout gets another number.
constexpr std::string_view kVersionLine = "fourfall records 1";

// The digits of a value read from a line: enough for every largest value, few enough that they
// cannot overflow.
constexpr size_t kMostDigits = 9;

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads a number of digits alone, no sign, no space.
bool readNumber(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > kMostDigits) return false;
    uint32_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    value = number;
    return true;
}

// A day of the calendar written YYYY-MM-DD, from year 1 to 9999.
bool isDay(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    uint32_t year = 0, month = 0, date = 0;
    if (!readNumber(day.substr(0, 4), year) || !readNumber(day.substr(5, 2), month) ||
        !readNumber(day.substr(8, 2), date))
        return false;
    if (year < 1 || month < 1 || month > 12) return false;
    return date >= 1 && static_cast<int>(date) <= daysInMonth(static_cast<int>(year), month);
}

// Splits "score level cleared day" at single spaces; false for any other shape.
bool splitGame(std::string_view line, std::string_view (&fields)[4]) {
    for (size_t i = 0; i < 3; ++i) {
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return false;
        fields[i] = line.substr(0, space);
        line.remove_prefix(space + 1);
    }
    fields[3] = line;
    return line.find(' ') == std::string_view::npos;
}

// The game on one line, or why the line is refused.
bool readGame(std::string_view line, Record& game, std::string& why) {
    std::string_view fields[4];
    if (!splitGame(line, fields) || !readNumber(fields[0], game.score) ||
        !readNumber(fields[1], game.level) || !readNumber(fields[2], game.cleared)) {
        why = "is not a game";
        return false;
    }
    game.day = std::string(fields[3]);
    if (!isDay(game.day)) {
        why = "has a day that is not one";
        return false;
    }
    if (!isPlausible(game)) {
        why = "has values no game reaches";
        return false;
    }
    return true;
}

void note(std::string& problem, const std::string& what) {
    if (problem.empty()) problem = what;
}

}  // namespace

bool isPlausible(const Record& record) {
    return record.score <= kMostPoints && record.cleared <= kMostCleared && record.level >= 1 &&
           record.level <= kHighestLevel && record.level - 1 <= record.cleared &&
           record.cleared <= record.score && isDay(record.day);
}

int placeRecord(Records& records, const Record& record) {
    if (!isPlausible(record)) return 0;
    std::vector<Record>& games = records.games;
    // Behind every game of the same score: the earlier one stays ahead.
    const auto at = std::find_if(games.begin(), games.end(),
                                 [&](const Record& kept) { return kept.score < record.score; });
    const size_t rank = static_cast<size_t>(at - games.begin()) + 1;
    if (rank > kKeptGames) return 0;
    games.insert(at, record);
    while (games.size() > kKeptGames) games.pop_back();
    return static_cast<int>(rank);
}

std::string formatRecords(const Records& records) {
    std::string text(kVersionLine);
    text += '\n';
    for (size_t i = 0; i < records.games.size() && i < kKeptGames; ++i) {
        const Record& game = records.games[i];
        text += std::to_string(game.score) + ' ' + std::to_string(game.level) + ' ' +
                std::to_string(game.cleared) + ' ' + game.day + '\n';
    }
    return text;
}

Records parseRecords(std::string_view text, std::string& problem) {
    Records records;
    problem.clear();
    const size_t firstEnd = text.find('\n');
    if (text.size() > kRecordsTextLimit) {
        problem = "longer than " + std::to_string(kRecordsTextLimit) + " bytes";
    } else if (text.substr(0, firstEnd) != kVersionLine) {
        problem = "does not start with the line \"" + std::string(kVersionLine) + "\"";
    }
    if (!problem.empty()) {
        records.damaged = true;
        return records;
    }
    text.remove_prefix(firstEnd == std::string_view::npos ? text.size() : firstEnd + 1);
    size_t lineNumber = 1, games = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        Record game;
        std::string why;
        if (!readGame(line, game, why)) {
            note(problem, "line " + std::to_string(lineNumber) + " " + why);
            continue;
        }
        ++games;
        const int rank = placeRecord(records, game);
        // A table of ours is written best first: a game that goes anywhere but last was moved.
        if (static_cast<size_t>(rank) != records.games.size())
            note(problem, games > kKeptGames ? "more than " + std::to_string(kKeptGames) + " games"
                                             : "games out of order");
    }
    records.damaged = !problem.empty();
    return records;
}

std::string formatRecordRow(int rank, const Record& record) {
    return std::to_string(rank) + "  " + std::to_string(record.score) + "  L" +
           std::to_string(record.level) + "  C" + std::to_string(record.cleared) + "  " +
           record.day;
}

std::string dayOf(std::time_t now) {
    std::tm local{};
    // A clock that cannot be read as a day of years 1 to 9999 still dates the game, at the epoch.
    if (localtime_r(&now, &local) == nullptr || local.tm_year < 1 - 1900 ||
        local.tm_year > 9999 - 1900)
        return "1970-01-01";
    char day[40];  // room for three ints of any size, as the format check counts
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return day;
}

int recordGame(Records& records, const Record& record) {
    const int rank = placeRecord(records, record);
    if (rank > 0) saveRecords(records);
    return rank;
}

Record recordOf(const brel::Score& score, std::time_t now) {
    return Record{
        .score = score.score, .level = score.level, .cleared = score.cleared, .day = dayOf(now)};
}

}  // namespace fourfall
