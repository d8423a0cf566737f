// The controls table of the code is the one the README and the manual page show: a key added,
// changed or dropped in one place and not the other fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/controls.h"
#include "kiv/event.h"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good()) << "cannot read " << path << " (the tests run in the source tree)";
    return text.str();
}

// The text between the line that starts with from and the next line that starts with to.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos) return "(no " + from + ")";
    const size_t body = text.find('\n', start) + 1;
    const size_t end = text.find("\n" + to, body);
    return text.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
}

TEST(ControlsTable, TheReadmeShowsTheCodesTable) {
    const std::string readme = readFile("README.md");
    // The table is the README's only one that starts with a "key" column.
    const size_t start = readme.find("| key |");
    ASSERT_NE(start, std::string::npos) << "no controls table in README.md";
    const size_t end = readme.find("\n\n", start);
    EXPECT_EQ(readme.substr(start, end + 1 - start), fourfall::controlsMarkdown())
        << "README.md's controls table differs from the code's: print it with "
           "build/tools/controls_table markdown";
}

TEST(ControlsTable, TheManualPageListsTheCodesControls) {
    const std::string page = readFile("packaging/fourfall.6");
    EXPECT_EQ(between(page, ".SH KEYS", ".SH "), fourfall::controlsManual())
        << "the manual page's KEYS differ from the code's: print them with "
           "build/tools/controls_table manual";
}

// The page keeps every key a control names from the browser, and space, which would scroll it.
TEST(ControlsTable, ThePageKeepsTheGamesKeys) {
    const std::string keys = fourfall::pageKeysScript();
    for (const char* key :
         {"'ArrowLeft'", "'ArrowDown'", "'Enter'", "'Escape'", "'p'", "'P'", "'l'", "' '"})
        EXPECT_NE(keys.find(key), std::string::npos) << key << " in " << keys;
    EXPECT_EQ(keys.front(), '[');
    EXPECT_EQ(keys.back(), ']');
}

}  // namespace

// What our own keys do on each screen comes from the table: a table of the cases the loop relies
// on, and every key of ours is one the page keeps from the browser.
TEST(ControlsTable, OurKeysActAsTheTableSays) {
    using namespace fourfall;
    const struct {
        int32_t key;
        ControlScreen screen;
        ControlAction action;
    } cases[] = {
        {KeyPause, OnStartScreen, NoAction},
        {KeyPause, OnPlaying, PauseGame},
        {KeyPause, OnPaused, PlayOn},
        {KeyPause, OnGameOver, NoAction},
        {kiv::event::KeyPlay, OnPlaying, PauseGame},
        {kiv::event::KeyPlay, OnPaused, PlayOn},
        {kiv::event::KeyPlay, OnGameOver, NewGame},
        {KeyNewGame, OnStartScreen, NoAction},
        {KeyNewGame, OnPlaying, NoAction},
        {KeyNewGame, OnPaused, NoAction},
        {KeyNewGame, OnGameOver, NewGame},
        {KeyMute, OnStartScreen, ToggleSound},
        {KeyMute, OnGameOver, ToggleSound},
        {KeyOverlay, OnGameOver, ToggleOverlay},
        {'a', OnPlaying, NoAction},
        {0, OnPlaying, NoAction},
        {KeyPause, ControlScreens, NoAction},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actionForKey(c.key, c.screen), c.action) << c.key << " on " << c.screen;
    const std::string keys = pageKeysScript();
    for (const Control& control : kControls) {
        // The Play key is a pad's Start: the page hears of pads, not of that key.
        if (control.key == 0 || control.key == kiv::event::KeyPlay) continue;
        EXPECT_NE(keys.find(std::string("'") + static_cast<char>(control.key) + "'"),
                  std::string::npos)
            << control.name;
    }
}
