// app/controls.cpp: the one table of the controls, and the forms the README, the manual page and
// the web page show it in.
#include "app/controls.h"

#include "kiv/event.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace fourfall {

const std::array<Control, 11> kControls = {{
    {"Return, a pad's A (bottom) button, the touch button Shape",
     {"start a game", "change the piece's shape (bar across, bar along, square)", "play on",
      nullptr},
     {"Enter"}},
    {"the arrow (or a pad's d-pad or left stick, or the touch button of that arrow) pointing the "
     "way the active field's pieces fall",
     {nullptr, "step the piece down one row", nullptr, nullptr},
     {"ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"}},
    {"the opposite arrow", {nullptr, "rotate the piece's colours", nullptr, nullptr}, {}},
    {"the other two arrows", {nullptr, "move the piece along the field", nullptr, nullptr}, {}},
    {"P, the touch button Pause",
     {nullptr, "pause", "play on", nullptr},
     {"p", "P"},
     KeyPause,
     {NoAction, PauseGame, PlayOn, NoAction}},
    // A pad has no N: its Start, which pauses a game, starts the next one once a game has ended.
    {"a pad's Start, a keyboard's Play key",
     {nullptr, "pause", "play on", "start a new game"},
     {},
     kiv::event::KeyPlay,
     {NoAction, PauseGame, PlayOn, NewGame}},
    {"N, the touch button New game",
     {nullptr, nullptr, nullptr, "start a new game"},
     {"n", "N"},
     KeyNewGame,
     {NoAction, NoAction, NoAction, NewGame}},
    {"M, a pad's Back or Select, the touch button Sound",
     {"turn sound off or on", "turn sound off or on", "turn sound off or on",
      "turn sound off or on"},
     {"m", "M"},
     KeyMute,
     {ToggleSound, ToggleSound, ToggleSound, ToggleSound}},
    // The l key switches the overlay on every screen, but only play shows it.
    {"l",
     {"turn the overlay of play on or off",
      "lay a shifting overlay over the frame, or take it away",
      "turn the overlay of play on or off", nullptr},
     {"l", "L"},
     KeyOverlay,
     {ToggleOverlay, ToggleOverlay, ToggleOverlay, ToggleOverlay}},
    {"the window or the page losing the focus, minimised or hidden",
     {nullptr, "pause", nullptr, nullptr},
     {}},
    {"Escape, closing the window, button 1 of the first pad (a standard pad's right face button), "
     "the touch button Quit tapped twice",
     {"quit", "quit", "quit", "quit"},
     {"Escape"}},
}};

namespace {

constexpr const char* kScreenNames[ControlScreens] = {"start screen", "playing", "paused",
                                                      "game over"};
// What a table shows where a control does nothing.
constexpr const char* kNothing = "—";

const char* shown(const char* does) {
    return does != nullptr ? does : kNothing;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

ControlAction actionForKey(int32_t key, ControlScreen screen) {
    if (key == 0 || screen < 0 || screen >= ControlScreens) return NoAction;
    for (const Control& control : kControls)
        if (control.key == key) return control.actions[static_cast<size_t>(screen)];
    return NoAction;
}

std::string controlsMarkdown() {
    std::string out = "| key |";
    for (const char* screen : kScreenNames) out += std::string(" ") + screen + " |";
    out += "\n|---|";
    for (int i = 0; i < ControlScreens; ++i) out += "---|";
    out += "\n";
    for (const Control& control : kControls) {
        out += std::string("| ") + control.name + " |";
        for (const char* does : control.does) out += std::string(" ") + shown(does) + " |";
        out += "\n";
    }
    return out;
}

std::string controlsManual() {
    // The manual page says it in sentences, "Start screen: start a game." each on a line of its
    // own, and once for a control that does the same on every screen.
    static constexpr const char* kLead[ControlScreens] = {"Start screen", "Playing", "Paused",
                                                          "Game over"};
    std::string out;
    for (const Control& control : kControls) {
        // A sentence starts with a capital; a key's own letter stays as it is.
        std::string name = control.name;
        if (name.size() > 1)
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        out += ".TP\n" + name + "\n";
        const auto& does = control.does;
        if (std::all_of(does.begin(), does.end(), [&](const char* d) {
                return d != nullptr && std::string_view(d) == does[0];
            })) {
            out += std::string("Every screen: ") + does[0] + ".\n";
            continue;
        }
        bool first = true;
        for (int screen = 0; screen < ControlScreens; ++screen) {
            const char* text = does[static_cast<size_t>(screen)];
            if (text == nullptr) continue;
            if (!first) out += ".br\n";
            first = false;
            out += std::string(kLead[screen]) + ": " + text + ".\n";
        }
    }
    return out;
}

std::string controlsHtml() {
    std::string out = "<table id=\"controls\">\n  <tr><th>key</th>";
    for (const char* screen : kScreenNames) out += std::string("<th>") + screen + "</th>";
    out += "</tr>\n";
    for (const Control& control : kControls) {
        out += "  <tr><td>" + escapeHtml(control.name) + "</td>";
        for (const char* does : control.does) out += "<td>" + escapeHtml(shown(does)) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>";
}

std::string pageKeysScript() {
    std::string out = "[";
    for (const Control& control : kControls)
        for (const char* key : control.browserKeys)
            if (key != nullptr) out += std::string("'") + key + "', ";
    return out + "' ']";
}

}  // namespace fourfall
