// The best games, kept: ranking, the text form and what is refused in it, and the desktop's records
// file, which is replaced whole or not at all and never overwritten while it holds what we could
// not read. The cases whose point is a permission run as an unprivileged user: root passes every
// permission check, so as root they are skipped here and run as nobody by the test
// app.records_unprivileged (tests/app/unprivileged_test.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_records.h"
#include "app/records.h"
#include "app/user_folders.h"
#include "tests/app/failing_writes.h"

namespace fs = std::filesystem;
using fourfall::Record;
using fourfall::Records;

namespace {

// Builds a game the table accepts, so that a test needs to name only its points. A score of 80
// gives 20 clears and level 4, the line "80 4 20" that the file tests look for. Scores below 4
// give no clears and level 1.
Record game(uint32_t score, const std::string& day = "2026-12-18") {
    // The level and the clears of a game of that many points at four points a clear.
    const uint32_t cleared = score / 4;
    // The integer division makes the level rise once for six clears: 40 points are 10 clears, and
    // 1 + 10 / 6 is level 2.
    return Record{.score = score, .level = 1 + cleared / 6, .cleared = cleared, .day = day};
}

// Keeps the order of the table, so comparing the result checks the ranking as well as which games
// were kept.
std::vector<uint32_t> scores(const Records& records) {
    std::vector<uint32_t> kept;
    for (const Record& record : records.games) kept.push_back(record.score);
    return kept;
}

// Tells games of equal score apart, which scores() cannot do: the tests of ties give each game its
// own day.
std::vector<std::string> days(const Records& records) {
    std::vector<std::string> kept;
    for (const Record& record : records.games) kept.push_back(record.day);
    return kept;
}

// Counts line feeds, not pieces of text: a message without a final line feed counts as 0, so a
// test that expects 1 also demands that the line is ended.
int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// ---- Ranking ----

TEST(PlaceRecord, RanksBestFirstAndKeepsTheEarlierOfEqualScoresAhead) {
    Records records;
    // The result is the rank counted from 1 at the moment of placing; 0 is kept for a game that
    // was not placed.
    EXPECT_EQ(fourfall::placeRecord(records, game(100, "2026-01-01")), 1);  // the first game
    EXPECT_EQ(fourfall::placeRecord(records, game(100, "2026-01-02")), 2);  // a tie goes behind
    EXPECT_EQ(fourfall::placeRecord(records, game(100, "2026-01-03")), 3);
    EXPECT_EQ(fourfall::placeRecord(records, game(101, "2026-01-04")), 1);
    EXPECT_EQ(fourfall::placeRecord(records, game(0, "2026-01-05")), 5);  // no points: still kept
    // The 60 goes in front of the 0 and takes its rank 5, so a rank returned earlier may no longer
    // hold after a later game.
    EXPECT_EQ(fourfall::placeRecord(records, game(60, "2026-01-06")), 5);
    EXPECT_EQ(days(records), (std::vector<std::string>{"2026-01-04", "2026-01-01", "2026-01-02",
                                                       "2026-01-03", "2026-01-06", "2026-01-05"}));
}

TEST(PlaceRecord, AFullTableTakesOnlyABetterGameAndDropsItsLast) {
    Records records;
    // The ten scores 100, 90 ... 10 fill the table exactly. The count is unsigned, but it ends at
    // 0, which is below 10, before it could wrap around.
    for (uint32_t score = 100; score >= 10; score -= 10)
        fourfall::placeRecord(records, game(score));
    ASSERT_EQ(records.games.size(), fourfall::kKeptGames);
    // A copy to compare with: a refused game must leave both the scores and the days as they were.
    const Records full = records;

    // Equal to the tenth: the tenth was there first, so the new game would be eleventh.
    EXPECT_EQ(fourfall::placeRecord(records, game(10, "2027-01-01")), 0);
    EXPECT_EQ(fourfall::placeRecord(records, game(3)), 0);
    EXPECT_EQ(days(records), days(full));
    EXPECT_EQ(scores(records), scores(full));

    // The 11 pushes out the 10 and is itself the last; the 55 then goes in between 60 and 50 as
    // sixth and pushes out the 11. That is why the list below ends with 20 and holds neither.
    EXPECT_EQ(fourfall::placeRecord(records, game(11)), 10);
    EXPECT_EQ(fourfall::placeRecord(records, game(55)), 6);
    EXPECT_EQ(scores(records), (std::vector<uint32_t>{100, 90, 80, 70, 60, 55, 50, 40, 30, 20}));
}

TEST(PlaceRecord, AGameNoGameCanEndWithIsNotPlaced) {
    Records records;
    // Each record breaks one rule and is sound otherwise: a level below 1, a level too high for
    // one clear, more clears than points, a day not in the calendar, and one point over the limit.
    // A record with two errors would not show which rule refused it.
    for (const Record& impossible :
         {Record{.score = 5, .level = 0, .cleared = 1, .day = "2026-12-18"},
          Record{.score = 5, .level = 3, .cleared = 1, .day = "2026-12-18"},
          Record{.score = 1, .level = 1, .cleared = 2, .day = "2026-12-18"},
          Record{.score = 5, .level = 1, .cleared = 1, .day = "2026-02-30"},
          Record{
              .score = fourfall::kMostPoints + 1, .level = 1, .cleared = 1, .day = "2026-12-18"}}) {
        EXPECT_EQ(fourfall::placeRecord(records, impossible), 0) << impossible.score;
    }
    EXPECT_TRUE(records.games.empty());
}

// ---- Days ----

TEST(Days, OnlyDaysOfTheCalendarArePlausible) {
    struct Case {
        const char* day;
        bool real;
    };
    // The leap years cover the century rule: 2000 divides by 400 and has a 29 February, 1900 does
    // not. The later rows are about form: "2026-1-018" has the right length with a dash in the
    // wrong place, and "+026-12-18" has a sign where a digit belongs, which a lenient number
    // reader would let through.
    const Case cases[] = {
        {"2026-12-18", true},   {"2024-02-29", true},  {"2000-02-29", true},  {"0001-01-01", true},
        {"9999-12-31", true},   {"2026-01-31", true},  {"2026-02-29", false}, {"1900-02-29", false},
        {"2026-04-31", false},  {"2026-13-01", false}, {"2026-00-10", false}, {"2026-12-00", false},
        {"0000-01-01", false},  {"2026-1-018", false}, {"26-12-18", false},   {"2026/12/18", false},
        {"2026-12-18x", false}, {"+026-12-18", false}, {"", false},
    };
    for (const Case& c : cases) {
        // Points, level and clears are sound here, so the day alone decides the result.
        const Record record{.score = 4, .level = 1, .cleared = 1, .day = c.day};
        EXPECT_EQ(fourfall::isPlausible(record), c.real) << '"' << c.day << '"';
    }
}

TEST(Days, TodayIsTheLocalClocksDay) {
    // The text is copied at once because setenv may invalidate what getenv returned. After that
    // the pointer serves only to tell whether the variable was set at all.
    const char* saved = std::getenv("TZ");
    const std::string zone = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(fourfall::dayOf(0), "1970-01-01");
    EXPECT_EQ(fourfall::dayOf(951782400), "2000-02-29");   // 2000-02-29 00:00 UTC
    EXPECT_EQ(fourfall::dayOf(1797595200), "2026-12-18");  // 2026-12-18 12:00 UTC
    // Fourteen hours ahead of UTC it is the next day already.
    setenv("TZ", "UTC-14", 1);
    // In this form of TZ a minus means east of UTC, so 12:00 on the 18th becomes 02:00 on the
    // 19th. tzset makes the C library take up the changed variable.
    tzset();
    EXPECT_EQ(fourfall::dayOf(1797595200), "2026-12-19");
    const Record record = fourfall::recordOf(
        brel::Score{.score = 42, .cleared = 10, .interval = 900, .level = 2}, 1797595200);
    // The zone is still fourteen hours ahead, so the record carries the 19th. The score's interval
    // has no place in a record or its row.
    EXPECT_EQ(fourfall::formatRecordRow(3, record), "3  42  L2  C10  2026-12-19");
    // A variable that was not set is removed again instead of being set to "", because an empty TZ
    // means UTC and not the machine's own zone.
    saved ? setenv("TZ", zone.c_str(), 1) : unsetenv("TZ");
    tzset();
}

// ---- Rows for the screen ----

TEST(RecordRow, NamesRankScoreLevelClearedAndDayAndFitsItsBox) {
    EXPECT_EQ(fourfall::formatRecordRow(
                  1, Record{.score = 12345, .level = 7, .cleared = 42, .day = "2026-12-18"}),
              "1  12345  L7  C42  2026-12-18");
    // The largest game a file may hold, at the lowest rank, is the longest row there can be.
    const Record largest{.score = fourfall::kMostPoints,
                         .level = fourfall::kHighestLevel,
                         .cleared = fourfall::kMostCleared,
                         .day = "2026-12-18"};
    // Shows that these limits can occur together in an accepted game; otherwise the longest row
    // would be measured on a record that is refused.
    ASSERT_TRUE(fourfall::isPlausible(largest));
    EXPECT_EQ(fourfall::formatRecordRow(10, largest),
              "10  99999999  L999999  C9999999  2026-12-18");
    // The row has 2 + 8 + 7 + 8 + 10 characters and four gaps of two, 43 in all. The test is for
    // equality, so the constant can be neither too small nor larger than needed.
    EXPECT_EQ(fourfall::formatRecordRow(10, largest).size(), fourfall::kLongestRecordRow);
}

// ---- Reading ----

const std::string kVersion = "fourfall records 1\n";
// Must stand after kVersion, since globals of one source file are initialised in the order they
// are written. The two games of 120 points differ in clears and day, so a reader that swapped
// equal scores would be noticed.
const std::string kThree =
    kVersion + "120 4 20 2026-12-01\n120 4 19 2026-12-02\n8 1 2 2024-02-29\n";

TEST(ParseRecords, ReadsBackWhatItWrites) {
    std::string problem;
    Records records = fourfall::parseRecords(kThree, problem);
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(records.damaged);
    EXPECT_EQ(days(records), (std::vector<std::string>{"2026-12-01", "2026-12-02", "2024-02-29"}));
    EXPECT_EQ(records.games[1].level, 4u);
    EXPECT_EQ(records.games[1].cleared, 19u);
    // Compares the whole text, so order, spacing and the final line feed must all come back as
    // they were.
    EXPECT_EQ(fourfall::formatRecords(records), kThree);
}

// One text for parseRecords and what must come of it. A case may have both games and a problem,
// because a bad line costs that line and not the sound ones around it.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<uint32_t> kept;  // the scores of the games read, in order
    const char* problem;         // a part of the problem said; "" for a clean read
};

// Counts from 110 down to 10, which is one game more than the table holds; the 10 at the end is
// the one to be dropped. One clear at level 1 is plausible for each of these scores.
std::string elevenGames() {
    std::string text = kVersion;
    for (uint32_t score = 110; score >= 10; score -= 10)
        text += std::to_string(score) + " 1 1 2026-12-18\n";
    return text;
}

const ReadCase kReadCases[] = {
    {"good", kThree, {120, 120, 8}, ""},
    {"no games", kVersion, {}, ""},
    {"no final line feed", kVersion + "8 1 2 2026-12-18", {8}, ""},
    {"the largest values", kVersion + "99999999 999999 9999999 9999-12-31\n", {99999999}, ""},
    {"empty", "", {}, "does not start with the line \"fourfall records 1\""},
    {"an old version line",
     "fourfall records 0\n8 1 2 2026-12-18\n",
     {},
     "does not start with the line \"fourfall records 1\""},
    {"a later version line",
     "fourfall records 2\n8 1 2 2026-12-18\n",
     {},
     "does not start with the line \"fourfall records 1\""},
    {"the version line alone on a longer line",
     "fourfall records 12\n",
     {},
     "does not start with the line \"fourfall records 1\""},
    {"damaged",
     std::string("\x7f"
                 "ELF\x02\x01\x01\n\0\0\0",
                 10),
     {},
     "does not start with the line \"fourfall records 1\""},
    {"a negative score", kVersion + "-8 1 2 2026-12-18\n5 1 1 2026-12-18\n", {5}, "line 2 is not"},
    {"a level of a million",
     kVersion + "9999999 1000000 9999999 2026-12-18\n5 1 1 2026-12-18\n",
     {5},
     "line 2 has values"},
    {"a level no clears won", kVersion + "40 12 10 2026-12-18\n", {}, "line 2 has values"},
    {"more clears than points", kVersion + "4 1 5 2026-12-18\n", {}, "line 2 has values"},
    {"too many points", kVersion + "100000000 1 1 2026-12-18\n", {}, "line 2 has values"},
    {"digits past any number",
     kVersion + "99999999999999999999 1 1 2026-12-18\n",
     {},
     "line 2 is not"},
    {"a day that is not one",
     kVersion + "8 1 2 2026-02-29\n9 1 2 2026-12-18\n",
     {9},
     "line 2 has a day"},
    {"a word for a number", kVersion + "eight 1 2 2026-12-18\n", {}, "line 2 is not"},
    {"a missing value", kVersion + "8 1 2026-12-18\n", {}, "line 2 is not"},
    {"one value too many", kVersion + "8 1 2 2 2026-12-18\n", {}, "line 2 is not"},
    {"two spaces", kVersion + "8  1 2 2026-12-18\n", {}, "line 2 is not"},
    {"a carriage return", kVersion + "8 1 2 2026-12-18\r\n", {}, "line 2 has a day"},
    {"an empty line", kVersion + "\n8 1 2 2026-12-18\n", {8}, "line 2 is not"},
    {"a long line", kVersion + std::string(3000, '7') + " 1 1 2026-12-18\n", {}, "line 2 is not"},
    {"more than ten games",
     elevenGames(),
     {110, 100, 90, 80, 70, 60, 50, 40, 30, 20},
     "more than 10 games"},
    {"games out of order",
     kVersion + "8 1 2 2026-12-18\n120 4 20 2026-12-01\n",
     {120, 8},
     "out of order"},
    {"a line of megabytes",
     kVersion + std::string(3 << 20, '9') + " 1 1 2026-12-18\n",
     {},
     "longer than 4096 bytes"},
};

TEST(ParseRecords, RefusesWhatNoGameOfOursWrote) {
    for (const ReadCase& c : kReadCases) {
        // Starts with old text so that a clean read has to empty the string: one that merely left
        // it alone would fail.
        std::string problem = "stale";
        const Records records = fourfall::parseRecords(c.text, problem);
        EXPECT_EQ(scores(records), c.kept) << c.name;
        // Clean reads need their own branch, because searching for "" succeeds in any message and
        // would prove nothing.
        if (c.problem[0] == '\0') {
            EXPECT_EQ(problem, "") << c.name;
            EXPECT_FALSE(records.damaged) << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
            EXPECT_TRUE(records.damaged) << c.name;
        }
        // Whatever is kept, also from a damaged text, must be fit for the screen: plausible, and
        // no longer than the widest row.
        for (size_t i = 0; i < records.games.size(); ++i) {
            EXPECT_TRUE(fourfall::isPlausible(records.games[i])) << c.name;
            EXPECT_LE(fourfall::formatRecordRow(static_cast<int>(i + 1), records.games[i]).size(),
                      fourfall::kLongestRecordRow)
                << c.name;
        }
    }
}

// ---- The records file ----

class RecordsFile : public ::testing::Test {
  protected:
    // The process number keeps test programs that run at the same time out of each other's folder,
    // and clearing it first removes what a broken-off run with the same number left. The folders
    // below dir_ are not made here, because making them is part of what a save has to do.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fourfall_records_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "data/fourfall/records").string();
    }
    // Tests take rights away from folders, and without them remove_all could not empty these. The
    // iterator gives a folder before it goes into it, so the rights are back in time for the
    // descent. Links are passed over because changing rights through one would reach its target.
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            if (entry.is_directory() && !entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // Gives "" for a file that cannot be opened as well as for an empty one, so it cannot tell
    // these two apart. Binary mode keeps the bytes as they are.
    static std::string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Makes the missing folders and replaces the old text. The stream is a temporary, so it is
    // closed, and the text written out, by the time the function returns.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in the records file's folder.
    std::vector<std::string> folder() const {
        // The iterator has no fixed order, hence the sorting. Tests compare the full list, so a
        // half-written file left beside the records shows up. The folder must exist, or the
        // iterator throws.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Saves, and gives what was said on the error stream.
    std::string save(Records& records, bool expected) {
        // The table is taken by reference because a save may change it: a successful one clears
        // its damaged mark, which callers check afterwards.
        return errorsOf([&] { EXPECT_EQ(fourfall::saveRecords(path_, records), expected); });
    }
    // Gives back the table and, through message, what was said while loading; earlier text in
    // message is replaced.
    Records load(std::string& message) {
        Records records;
        message = errorsOf([&] { records = fourfall::loadRecords(path_); });
        return records;
    }
    // Places the games one by one, so the order of the points does not matter: table({40, 80}) has
    // 80 in front.
    static Records table(std::initializer_list<uint32_t> points) {
        Records records;
        for (uint32_t score : points) fourfall::placeRecord(records, game(score));
        return records;
    }
    // Holds all that a test writes; TearDown removes it whole.
    fs::path dir_;
    // Kept as a string because tests append endings such as ".damaged" to it.
    std::string path_;
};

TEST_F(RecordsFile, KeepsTheTableInAFileItMakesWithItsFolders) {
    std::string said;
    EXPECT_TRUE(load(said).games.empty());  // none yet: an empty table, silently
    EXPECT_EQ(said, "");
    Records records = table({40, 80});
    EXPECT_EQ(save(records, true), "");
    EXPECT_EQ(contents(path_), kVersion + "80 4 20 2026-12-18\n40 2 10 2026-12-18\n");
    EXPECT_EQ(folder(), std::vector<std::string>{"records"});  // no new file left behind
    const Records read = load(said);
    EXPECT_EQ(said, "");
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(scores(read), (std::vector<uint32_t>{80, 40}));

    // The folder taken away while the game runs is made again at the next save.
    fs::remove_all(dir_ / "data");
    EXPECT_EQ(save(records, true), "");
    EXPECT_EQ(scores(load(said)), (std::vector<uint32_t>{80, 40}));
}

// A save writes a new file and renames it over the old one: the old file is never opened for
// writing, so a reader that opened it before the save still reads all of it.
TEST_F(RecordsFile, ASaveNeverWritesIntoTheOldFile) {
    Records records = table({40});
    ASSERT_EQ(save(records, true), "");
    const std::string old = contents(path_);
    std::ifstream reader(path_, std::ios::binary);
    fourfall::placeRecord(records, game(80));
    ASSERT_EQ(save(records, true), "");
    // Nothing is read from the stream until the second save is done, so the old text cannot come
    // from a buffer filled earlier.
    std::stringstream read;
    read << reader.rdbuf();
    EXPECT_EQ(read.str(), old);
    EXPECT_NE(contents(path_), old);
}

TEST_F(RecordsFile, ASaveThatFailsHalfwayLeavesTheOldFileWhole) {
    Records records = table({40, 80, 120});
    ASSERT_EQ(save(records, true), "");
    const std::string old = contents(path_);
    fourfall::placeRecord(records, game(200));
    std::string said;
    {
        // The old file has 77 bytes, so the limit is 38, while the new table needs 97: the write
        // starts and then fails. The block ends the limit before the save further down that has to
        // succeed.
        const FileSizeLimit diskFull(old.size() / 2);
        said = save(records, false);
    }
    EXPECT_EQ(lines(said), 1) << said;
    // This is the system's own text for the error, so the message has to pass on the reason and
    // not just say that saving failed.
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_EQ(contents(path_), old);
    EXPECT_EQ(folder(), std::vector<std::string>{"records"});
    // The table in memory keeps the game, and the next save that can write keeps it too.
    EXPECT_EQ(save(records, true), "");
    EXPECT_EQ(scores(load(said)), (std::vector<uint32_t>{200, 120, 80, 40}));
}

TEST_F(RecordsFile, APlaceThatCannotBeWrittenCostsOneLineAndLeavesWhatWasThere) {
    // The data folder is a file; the records file is a folder with files in it.
    write(dir_ / "data", "a file, not a folder");
    Records records = table({40});
    std::string said = save(records, false);
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_EQ(contents(dir_ / "data"), "a file, not a folder");

    fs::remove(dir_ / "data");
    // A file cannot be renamed over a folder, so this save fails. The table was not loaded from
    // here and has no damaged mark, so nothing is set aside first; after a load the same folder
    // would be moved away.
    write(fs::path(path_) / "kept", "kept");
    said = save(records, false);
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_EQ(contents(fs::path(path_) / "kept"), "kept");
    EXPECT_EQ(folder(), std::vector<std::string>{"records"});
}

// A text found in the records file. After one more game is placed and saved, the new file must
// hold kept + 1 games.
struct DamagedCase {
    const char* name;
    std::string text;
    size_t kept;  // how many games the damaged file still gives
};

TEST_F(RecordsFile, ADamagedFileIsSetAsideWholeBeforeTheFirstSave) {
    // The second case keeps its sound line; the third has a sound line too but loses it with the
    // wrong version line. The last is 5 << 20 digits long, far more than a line may have, and must
    // still be set aside to the last byte.
    const DamagedCase cases[] = {
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), 0},
        {"a bad line", kVersion + "40 2 10 2026-12-18\n8 1 2 2026-02-30\n", 1},
        {"an old version line", "fourfall records 0\n40 2 10 2026-12-18\n", 0},
        {"a line of megabytes", kVersion + std::string(5 << 20, '4') + " 2 10 2026-12-18\n", 0},
    };
    for (const DamagedCase& c : cases) {
        // Without this the next case would find the ".damaged" file of the one before, and its own
        // would go to ".damaged.2".
        fs::remove_all(dir_ / "data");
        write(path_, c.text);
        std::string said;
        Records records = load(said);
        EXPECT_TRUE(records.damaged) << c.name;
        EXPECT_EQ(records.games.size(), c.kept) << c.name;
        EXPECT_EQ(lines(said), 1) << c.name << ": " << said;
        EXPECT_NE(said.find(path_), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(contents(path_), c.text) << c.name;  // reading changes nothing

        fourfall::placeRecord(records, game(80));
        EXPECT_EQ(save(records, true), "") << c.name;
        // The mark goes once the file is set aside and the new one written. If it stayed, the next
        // save would set aside a sound file.
        EXPECT_FALSE(records.damaged) << c.name;
        EXPECT_EQ(contents(path_ + ".damaged"), c.text) << c.name;
        // The games read from the damaged file are carried into the new one along with the 80. The
        // string said only takes the parser's problem here.
        EXPECT_EQ(fourfall::parseRecords(contents(path_), said).games.size(), c.kept + 1) << c.name;

        // Later saves leave the damaged file alone.
        fourfall::placeRecord(records, game(90));
        EXPECT_EQ(save(records, true), "") << c.name;
        EXPECT_EQ(contents(path_ + ".damaged"), c.text) << c.name;
    }
}

TEST_F(RecordsFile, AnEarlierDamagedFileIsNeverReplacedByALaterOne) {
    write(path_, "first damage");
    write(path_ + ".damaged", "older damage");
    std::string said;
    Records records = load(said);
    fourfall::placeRecord(records, game(80));
    EXPECT_EQ(save(records, true), "");
    EXPECT_EQ(contents(path_ + ".damaged"), "older damage");
    // The plain name is taken, so the numbering goes on with 2; the first name counts as number 1.
    EXPECT_EQ(contents(path_ + ".damaged.2"), "first damage");
    EXPECT_EQ(folder(),
              (std::vector<std::string>{"records", "records.damaged", "records.damaged.2"}));
}

TEST_F(RecordsFile, ADamagedFileThatCannotBeSetAsideIsNotOverwritten) {
    write(path_, "damage");
    // Every name it could go to is taken by a folder with something in it.
    write(path_ + ".damaged/kept", "kept");
    // With the plain name this makes nine places, all taken. The file inside each matters: a
    // folder that is not empty cannot be replaced by a rename.
    for (int n = 2; n <= 9; ++n) write(path_ + ".damaged." + std::to_string(n) + "/kept", "kept");
    std::string message;
    Records records = load(message);
    ASSERT_TRUE(records.damaged);
    fourfall::placeRecord(records, game(80));
    message = save(records, false);
    EXPECT_EQ(lines(message), 1) << message;
    EXPECT_TRUE(records.damaged);  // the next save tries again
    EXPECT_EQ(contents(path_), "damage");
}

TEST_F(RecordsFile, SomethingElseWhereTheFileBelongsIsSetAsideToo) {
    // A folder, and a pipe that no one writes into: neither may hold the game up.
    fs::create_directories(fs::path(path_) / "inside");
    std::string said;
    Records records = load(said);
    EXPECT_TRUE(records.damaged);
    EXPECT_EQ(lines(said), 1) << said;
    fourfall::placeRecord(records, game(80));
    EXPECT_EQ(save(records, true), "");
    // The folder is moved with what is in it, not emptied or made anew.
    EXPECT_TRUE(fs::is_directory(path_ + ".damaged/inside"));

    // The save above put a regular file here, which has to go before the pipe can take its name.
    fs::remove(path_);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer. None comes here, so a load that
    // simply opened the path would hang the test instead of failing it.
    records = load(said);
    EXPECT_TRUE(records.damaged);
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("is not a regular file"), std::string::npos) << said;
}

// ---- Permissions: as nobody when run as root ----

class RecordsFileAsUser : public RecordsFile {
  protected:
    // The skip returns from SetUp before the folder is made, and GoogleTest then leaves out the
    // test's body.
    void SetUp() override {
        if (geteuid() == 0)
            GTEST_SKIP() << "root passes every permission check; app.records_unprivileged runs "
                            "these as nobody";
        RecordsFile::SetUp();
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too. dir_ is still empty then, and setting rights on
        // an empty path would throw.
        if (geteuid() != 0) RecordsFile::TearDown();
    }
    // Files in the folder can still be listed and opened, which the checks afterwards need, but
    // none can be made, renamed or removed.
    void readOnly(const fs::path& folder) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
};

TEST_F(RecordsFileAsUser, AFolderThatCannotBeWrittenLeavesTheOldFileWhole) {
    Records records = table({40});
    ASSERT_EQ(save(records, true), "");
    const std::string old = contents(path_);
    readOnly(fs::path(path_).parent_path());
    fourfall::placeRecord(records, game(80));
    const std::string said = save(records, false);
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    EXPECT_EQ(contents(path_), old);
    EXPECT_EQ(folder(), std::vector<std::string>{"records"});
}

TEST_F(RecordsFileAsUser, AFolderThatCannotBeMadeCostsOneLine) {
    readOnly(dir_);
    Records records = table({40});
    const std::string said = save(records, false);
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir_ / "data"));
}

TEST_F(RecordsFileAsUser, AnUnreadableFileIsSetAsideUnread) {
    Records records = table({40});
    ASSERT_EQ(save(records, true), "");
    const std::string old = contents(path_);
    // Renaming needs rights on the folder and not on the file, so a file that cannot be read can
    // still be set aside.
    fs::permissions(path_, fs::perms::none);
    std::string said;
    records = load(said);
    EXPECT_TRUE(records.damaged);
    EXPECT_TRUE(records.games.empty());
    EXPECT_EQ(lines(said), 1) << said;
    fourfall::placeRecord(records, game(80));
    EXPECT_EQ(save(records, true), "");
    // Reading is allowed again only for the check that the file was moved unchanged.
    fs::permissions(path_ + ".damaged", fs::perms::owner_read);
    EXPECT_EQ(contents(path_ + ".damaged"), old);
    // The 40 is not in the new file: it could not be read, so it remains only in the one set
    // aside.
    EXPECT_EQ(scores(load(said)), std::vector<uint32_t>{80});
}

// ---- The program's own store ----

class Environment {
  public:
    // Sets variables for as long as the object lives; a null value removes the variable. The old
    // value is saved as a copy before the change, since setenv may invalidate the text getenv
    // gave. Each name should be given once, because a second entry would save the value set by the
    // first.
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            value ? setenv(name, value, 1) : unsetenv(name);
        }
    }
    // Puts back each old value and removes the variables that were not set before, so later tests
    // see the environment as it was.
    ~Environment() {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

  private:
    // An empty optional means that the variable was not set, which is different from being set to
    // "".
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(RecordsPath, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* dataHome;
        const char* home;
        const char* path;
    };
    // An empty or relative XDG_DATA_HOME counts as not set and HOME is used instead. With neither
    // to go by, the path is "", which stands for no place to keep records.
    const Case cases[] = {
        {"/x/data", "/x/home", "/x/data/fourfall/records"},
        {"", "/x/home", "/x/home/.local/share/fourfall/records"},
        {nullptr, "/x/home", "/x/home/.local/share/fourfall/records"},
        {"relative/data", "/x/home", "/x/home/.local/share/fourfall/records"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        const Environment environment({{"XDG_DATA_HOME", c.dataHome}, {"HOME", c.home}});
        EXPECT_EQ(fourfall::recordsPath(), c.path)
            << (c.dataHome ? c.dataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST_F(RecordsFile, RecordGameSavesAPlacedGameToTheDataFolder) {
    // Makes the program's own path the same as path_, so the fixture's helpers look at the file
    // that recordGame writes.
    const Environment environment({{"XDG_DATA_HOME", (dir_ / "data").c_str()}});
    Records records = fourfall::loadRecords();
    EXPECT_EQ(fourfall::recordGame(records, game(40)), 1);
    EXPECT_EQ(fourfall::recordGame(records, game(80)), 1);
    EXPECT_EQ(scores(fourfall::loadRecords()), (std::vector<uint32_t>{80, 40}));

    // A game that does not place writes nothing.
    for (uint32_t score = 100; score <= 180; score += 10)
        fourfall::recordGame(records, game(score));
    // Eleven games were recorded, so the 40 has dropped out and the 80 is last. The 4 below
    // therefore does not place.
    const std::string full = contents(path_);
    // With the file gone, any write by the next call would show, as it would make the file again.
    fs::remove(path_);
    EXPECT_EQ(fourfall::recordGame(records, game(4)), 0);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(records.games.size(), fourfall::kKeptGames);
    EXPECT_NE(full.find("180 8 45 2026-12-18"), std::string::npos) << full;

    // Nowhere to keep them: one line, and the game is still in the table.
    const Environment nowhere({{"XDG_DATA_HOME", nullptr}, {"HOME", nullptr}});
    // The rank is still 1 although the save fails: the result speaks of the table in memory, not
    // of the file.
    EXPECT_EQ(lines(errorsOf([&] { EXPECT_EQ(fourfall::recordGame(records, game(400)), 1); })), 1);
    EXPECT_EQ(records.games.front().score, 400u);
}

}  // namespace
