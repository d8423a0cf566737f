// kiv/event.cpp: turns SDL's events into the engine's Event record and answers joystick queries.
#include "kiv/event.h"

#include <SDL.h>

#include <array>
#include <cstdio>

namespace kiv::event {
namespace {

SDL_Event buffer;

// The event type under which the program's own events travel; registered on first use.
Uint32 userEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

struct KeyMapping {
    SDL_Keycode sym;
    int32_t key;
};
constexpr KeyMapping kKeyTable[] = {
    {SDLK_LEFT, KeyLeft},     {SDLK_RIGHT, KeyRight},   {SDLK_UP, KeyUp},
    {SDLK_DOWN, KeyDown},     {SDLK_RETURN, KeyReturn}, {SDLK_SPACE, KeySpace},
    {SDLK_ESCAPE, KeyEscape},
};

constexpr int kMaxJoysticks = 4;
std::array<SDL_Joystick*, kMaxJoysticks> joysticks{};
int32_t slotCount = 0;

// Engine codes 1 to 12: codes 1 to 4 are hat directions (left, right, up, down), the others
// buttons.
constexpr int kJoystickCodes[12] = {
    SDL_HAT_LEFT, SDL_HAT_RIGHT, SDL_HAT_UP, SDL_HAT_DOWN, 1, 3, 4, 2, 8, 0, 0, 0};

// Whether a window event tells that the player can no longer see or type into the window.
bool turnsAway(const SDL_WindowEvent& window) {
    return window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
           window.event == SDL_WINDOWEVENT_MINIMIZED || window.event == SDL_WINDOWEVENT_HIDDEN;
}

}  // namespace

int32_t Event::translate_key(int32_t sym) {
    for (const KeyMapping& m : kKeyTable)
        if (m.sym == sym) return m.key;
    return sym;
}

bool Event::poll() {
    kind = key = sym = button = state = 0;
    if (SDL_PollEvent(&buffer) == 0) return false;
    switch (buffer.type) {
        case SDL_QUIT:
            kind = KindQuit;
            state = 4;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            kind = buffer.type == SDL_KEYDOWN ? KindKeyPressed : KindKeyReleased;
            sym = buffer.key.keysym.sym;
            key = translate_key(sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            kind = KindMouseButton;
            x = buffer.button.x;
            y = buffer.button.y;
            button = buffer.button.button;
            state = buffer.type == SDL_MOUSEBUTTONDOWN ? 2 : 1;
            break;
        case SDL_WINDOWEVENT:
            if (turnsAway(buffer.window))
                kind = KindFocusLost;
            else if (buffer.window.event == SDL_WINDOWEVENT_EXPOSED)
                kind = KindExposed;
            break;
        default:
            if (buffer.type == userEventType()) {
                kind = KindUser;
                key = buffer.user.code;
            }
            break;
    }
    return true;
}

bool post_user_event(int32_t code) {
    SDL_Event event{};
    event.type = userEventType();
    event.user.code = code;
    return SDL_PushEvent(&event) == 1;
}

void drop_user_events() {
    SDL_FlushEvent(userEventType());
}

bool focus_lost_queued() {
    // A browser may tell of a hidden tab only when it comes back, behind all the events the hidden
    // tab queued; so the whole queue is looked through, not just its head.
    constexpr int kBatch = 64;
    SDL_Event queued[kBatch];
    SDL_PumpEvents();
    const int count =
        SDL_PeepEvents(queued, kBatch, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (turnsAway(queued[i].window)) return true;
    return false;
}

void wait_event() {
    SDL_WaitEvent(nullptr);
}

void open_joysticks() {
    // Opened again after a close (a new start of the engine), the slots fill from the first one:
    // the count survives a close, but the first slot is empty then.
    if (slotCount > 0 && joysticks[0] == nullptr) slotCount = 0;
    for (int i = 0; i < SDL_NumJoysticks() && slotCount < kMaxJoysticks; ++i) {
        // A joystick that cannot be opened is left out, as if it were not attached.
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (joystick == nullptr) continue;
        joysticks[slotCount] = joystick;
        const char* name = SDL_JoystickNameForIndex(i);
        std::printf("Joystick: %s at offet: %d\n", name != nullptr ? name : "", slotCount);
        std::fflush(stdout);
        ++slotCount;
    }
}

void close_joysticks() {
    // The count stays as it was; the slots are emptied so that a late query answers false
    // instead of reading a closed joystick.
    for (int i = 0; i < slotCount; ++i) {
        if (joysticks[i] != nullptr) SDL_JoystickClose(joysticks[i]);
        joysticks[i] = nullptr;
    }
}

int joystick_count() {
    return slotCount;
}

bool joystick_pressed(int index, int code) {
    if (code < 1 || code > 12) return false;
    SDL_Joystick* joystick = index >= 0 && index < kMaxJoysticks ? joysticks[index] : nullptr;
    if (joystick == nullptr) return false;
    const int entry = kJoystickCodes[code - 1];
    if (code <= 4) return (SDL_JoystickGetHat(joystick, 0) & entry) != 0;
    return SDL_JoystickGetButton(joystick, entry) != 0;
}

}  // namespace kiv::event
