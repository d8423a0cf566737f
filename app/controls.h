// app/controls.h: the controls as a player reads them, in one table from which the README's, the
// manual page's and the web page's tables come, and the keys the web page keeps from the browser.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fourfall {

// The letter that pauses a game and plays on; the engine gives a letter its own key code.
inline constexpr int32_t KeyPause = 'p';
// The letter that turns sound off and on, on every screen.
inline constexpr int32_t KeyMute = 'm';
// The letter that starts the next game once one has ended.
inline constexpr int32_t KeyNewGame = 'n';
// The letter whose release lays the shifting overlay over play, or takes it away.
inline constexpr int32_t KeyOverlay = 'l';

// The screens the tables have a column for, in the order of the columns.
enum ControlScreen : int { OnStartScreen, OnPlaying, OnPaused, OnGameOver, ControlScreens };

// What one of our own keys does on a screen; the main loop carries it out. The keys of the rules
// (the arrows, Return, Escape) keep their handling in the loop and the key-to-move table.
enum ControlAction : int { NoAction, PauseGame, PlayOn, NewGame, ToggleSound, ToggleOverlay };

// One control and what it does on each screen; nullptr where it does nothing there.
struct Control {
    const char* name;                              // as the player knows it
    std::array<const char*, ControlScreens> does;  // by ControlScreen
    std::array<const char*, 4> browserKeys;        // the page's key names, nullptr-padded
    // Our own key's engine code, 0 for a control that is not one of them, and what it does on
    // each screen. The overlay's l acts when released, every other key when pressed.
    int32_t key = 0;
    std::array<ControlAction, ControlScreens> actions{};
};

// Every control of the game, in the order the tables list them.
extern const std::array<Control, 11> kControls;

// What our own key does on the screen; NoAction for any other key.
ControlAction actionForKey(int32_t key, ControlScreen screen);

// The controls table in the README's form: a Markdown table.
std::string controlsMarkdown();

// The controls as the manual page's KEYS section lists them (the lines after ".SH KEYS").
std::string controlsManual();

// The controls table as the web page shows it: an HTML table with the id "controls".
std::string controlsHtml();

// The keys the web page keeps from the browser, as a JavaScript array of key names: the game's
// own keys, and space, which the game ignores but which would scroll the page.
std::string pageKeysScript();

}  // namespace fourfall
