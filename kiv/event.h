// kiv/event.h: input as the game sees it: one small event record, key codes, and joystick queries.
#pragma once

#include <cstdint>

namespace kiv::event {

// Engine key codes; any other key keeps the media library's own code (the letter l is 108).
enum Key : int32_t {
    KeyLeft = 1,
    KeyRight = 2,
    KeyUp = 3,
    KeyDown = 4,
    KeyReturn = 5,
    KeySpace = 6,
    KeyEscape = 7,
};

// The key a pad's Start gives: the media library's code of a keyboard's Play key, which a
// keyboard that has one gives too. Not an engine code: a key outside the table keeps its own.
inline constexpr int32_t KeyPlay = 0x40000105;

// Event kinds. KindUser carries a code that the program itself posted with post_user_event.
enum Kind : int32_t {
    KindOther = 0,
    KindKeyReleased = 1,
    KindKeyPressed = 2,
    KindMouseButton = 3,
    KindQuit = 4,
    KindUser = 5,
    KindFocusLost = 6,  // the window lost the keyboard, or was minimised or hidden
    KindExposed = 7,    // the window must be shown again: what it showed may be lost
};

// One translated input event.
struct Event {
    int32_t kind = 0;
    int32_t key = 0;  // engine key code; for KindUser the posted code
    int32_t sym = 0;  // the media library's key code
    int32_t x = 0;    // mouse position, kept from the last mouse-button event
    int32_t y = 0;
    int32_t button = 0;  // mouse button number
    int32_t state = 0;   // mouse: 2 pressed, 1 released; quit: 4

    // Takes one event from the queue into this record; false when the queue was empty.
    bool poll();

    // The engine key code for a media-library key code.
    static int32_t translate_key(int32_t sym);
};

// Queues an event of KindUser with the given code; safe to call from any thread, the timer
// thread included. Returns false when the queue would not take it.
bool post_user_event(int32_t code);

// Drops every event that post_user_event queued and that nobody has taken yet.
void drop_user_events();

// Whether an event that poll would give as KindFocusLost waits in the queue, behind others too.
bool focus_lost_queued();

// Waits until an event is in the queue, without taking it.
void wait_event();

// Opens every attached joystick (four at most) and reports each on the standard output. Pads
// attached later are opened as poll meets them, and removed ones closed. A pad with a known
// layout also plays: poll gives its d-pad and left stick as the arrow keys (held ones repeating),
// its bottom face button as Return, Start as P and Back as M.
void open_joysticks();

// Closes the opened joysticks.
void close_joysticks();

// The number of opened joysticks.
int joystick_count();

// Whether joystick slot index shows the hat direction or button that stands for engine code.
// Codes 1 to 4 ask the hat for left, right, up and down (the arrow keys' codes); codes 5 to 12
// ask buttons 1, 3, 4, 2, 8, 0, 0 and 0; any other code answers false.
bool joystick_pressed(int index, int code);

// The code that asks a joystick for its button 1.
constexpr int JoystickButton1 = 5;

}  // namespace kiv::event
