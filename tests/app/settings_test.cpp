// The settings file: read back what was written, and every bad file or place gives the defaults
// and one line on the error stream, and leaves what was there untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/user_folders.h"
#include "tests/app/failing_writes.h"

namespace fs = std::filesystem;
using fourfall::Settings;

namespace {

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fourfall_settings_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    static std::string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static int lines(const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // The names in a folder, sorted.
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path dir_;
};

TEST_F(SettingsFile, KeepsTheMutedChoiceThroughANewFileRenamedOverTheOld) {
    const fs::path path = dir_ / "config/fourfall/settings";
    EXPECT_FALSE(fourfall::loadSettings(path.string()).muted);  // none yet: defaults, silently
    ASSERT_TRUE(fourfall::saveSettings(path.string(), Settings{.muted = true}));
    EXPECT_TRUE(fourfall::loadSettings(path.string()).muted);
    ASSERT_TRUE(fourfall::saveSettings(path.string(), Settings{.muted = false}));
    EXPECT_FALSE(fourfall::loadSettings(path.string()).muted);
    EXPECT_EQ(names(path.parent_path()), std::vector<std::string>{"settings"});  // no new file left
}

// A crash in the middle of a save must leave the old file whole: the new one is written beside it
// and renamed over it, so the old file is never opened for writing. A reader that opened it
// before the save still reads all of it; a file written in place would be cut under that reader.
TEST_F(SettingsFile, ASaveNeverWritesIntoTheOldFile) {
    const fs::path path = dir_ / "settings";
    std::ofstream(path) << "muted=0\n";
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(fourfall::saveSettings(path.string(), Settings{.muted = true}));
    std::stringstream old;
    old << reader.rdbuf();
    EXPECT_EQ(old.str(), "muted=0\n");
    EXPECT_EQ(contents(path), "muted=1\n");

    // When the new file cannot be written whole, as on a full disk, the old one stays as it was,
    // with one line said, and no part of the new one is left beside it.
    std::string said;
    {
        const FileSizeLimit diskFull(4);
        said = errorsOf([&] { EXPECT_FALSE(fourfall::saveSettings(path.string(), Settings{})); });
    }
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_EQ(contents(path), "muted=1\n");
    EXPECT_EQ(names(dir_), std::vector<std::string>{"settings"});
}

TEST_F(SettingsFile, ABadFileGivesTheDefaultsAndOneLine) {
    const fs::path damaged = dir_ / "damaged", huge = dir_ / "huge", directory = dir_ / "directory";
    std::ofstream(damaged) << "muted=1\n\x01\x02garbage\n";
    std::ofstream(huge) << std::string(10000, '\n') << "muted=1\n";
    fs::create_directories(directory);
    const fs::path aFile = dir_ / "a_file";
    std::ofstream(aFile) << "muted=1\n";
    // A path through a file cannot be opened, as an unreadable file cannot.
    const fs::path throughAFile = aFile / "settings";
    for (const fs::path& path : {damaged, huge, directory, throughAFile}) {
        testing::internal::CaptureStderr();
        const Settings settings = fourfall::loadSettings(path.string());
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(settings.muted) << path;
        EXPECT_EQ(lines(message), 1) << path << ": " << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
    EXPECT_EQ(contents(damaged), "muted=1\n\x01\x02garbage\n");  // left as it was
}

TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndOneLine) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const fs::path path = dir_ / "settings";
    std::ofstream(path) << "muted=1\n";
    fs::permissions(path, fs::perms::none);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fourfall::loadSettings(path.string()).muted);
    EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1);
}

TEST_F(SettingsFile, APlaceThatCannotBeWrittenLeavesWhatWasThere) {
    const fs::path aFile = dir_ / "a_file", directory = dir_ / "directory";
    std::ofstream(aFile) << "muted=0\n";
    fs::create_directories(directory / "inside");
    std::ofstream(directory / "inside/kept") << "kept";
    for (const fs::path& path : {aFile / "settings", directory}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(fourfall::saveSettings(path.string(), Settings{.muted = true})) << path;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(message), 1) << path << ": " << message;
    }
    EXPECT_EQ(contents(aFile), "muted=0\n");
    EXPECT_EQ(contents(directory / "inside/kept"), "kept");
    EXPECT_EQ(names(dir_), (std::vector<std::string>{"a_file", "directory"}));
}

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig ? savedConfig : "", home = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    setenv("HOME", "/x/home", 1);
    EXPECT_EQ(fourfall::settingsPath(), "/x/config/fourfall/settings");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(fourfall::settingsPath(), "/x/home/.config/fourfall/settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(fourfall::settingsPath(), "/x/home/.config/fourfall/settings");
    savedConfig ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
