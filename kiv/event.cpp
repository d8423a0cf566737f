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
// The pads with a game-controller mapping, by slot; their joystick is the slot's joystick.
std::array<SDL_GameController*, kMaxJoysticks> controllers{};
int32_t slotCount = 0;

// What a standard pad's controls give as keys: the d-pad and the left stick the arrows, the
// bottom face button Return, Start the keyboard's Play key and Back the sound.
enum PadKey : int { PadLeft, PadRight, PadUp, PadDown, PadReturn, PadPause, PadSound, PadKeys };
constexpr SDL_Keycode kPadKeySyms[PadKeys] = {SDLK_LEFT,   SDLK_RIGHT, SDLK_UP, SDLK_DOWN,
                                              SDLK_RETURN, KeyPlay,    SDLK_m};
static_assert(KeyPlay == SDLK_AUDIOPLAY, "a pad's Start is the keyboard's Play key");
constexpr SDL_GameControllerButton kPadButtons[PadKeys] = {
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK};
// The stick counts as a direction past about a third of its way, so a stick at rest never moves.
constexpr Sint16 kStickDeadZone = 12000;
// A held direction repeats as a held key does: first after 250 ms, then every 50 ms.
constexpr Uint32 kFirstRepeat = 250;
constexpr Uint32 kRepeat = 50;

struct PadKeyState {
    bool held = false;
    Uint32 nextRepeat = 0;
};
std::array<std::array<PadKeyState, PadKeys>, kMaxJoysticks> padKeys{};

// Engine codes 1 to 12: codes 1 to 4 are hat directions (left, right, up, down), the others
// buttons.
constexpr int kJoystickCodes[12] = {
    SDL_HAT_LEFT, SDL_HAT_RIGHT, SDL_HAT_UP, SDL_HAT_DOWN, 1, 3, 4, 2, 8, 0, 0, 0};

// Whether a window event tells that the player can no longer see or type into the window.
bool turnsAway(const SDL_WindowEvent& window) {
    return window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
           window.event == SDL_WINDOWEVENT_MINIMIZED || window.event == SDL_WINDOWEVENT_HIDDEN;
}

// Whether a pad shows the control of a pad key: its button, or for a direction the stick too.
bool padShows(SDL_GameController* pad, int key) {
    if (SDL_GameControllerGetButton(pad, kPadButtons[key]) != 0) return true;
    const Sint16 x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const Sint16 y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    switch (key) {
        case PadLeft:
            return x < -kStickDeadZone;
        case PadRight:
            return x > kStickDeadZone;
        case PadUp:
            return y < -kStickDeadZone;
        case PadDown:
            return y > kStickDeadZone;
        default:
            return false;
    }
}

// The next key a pad gives, as the media library's key code: a press or release where a pad's
// control changed, or the repeat of a held direction. False when no pad has one now.
bool nextPadKey(SDL_Keycode& sym, bool& pressed) {
    const Uint32 now = SDL_GetTicks();
    for (int slot = 0; slot < kMaxJoysticks; ++slot) {
        if (controllers[slot] == nullptr) continue;
        for (int key = 0; key < PadKeys; ++key) {
            PadKeyState& state = padKeys[slot][key];
            const bool shows = padShows(controllers[slot], key);
            const bool repeats =
                shows && state.held && key <= PadDown && SDL_TICKS_PASSED(now, state.nextRepeat);
            if (shows == state.held && !repeats) continue;
            state.nextRepeat = now + (repeats ? kRepeat : kFirstRepeat);
            state.held = shows;
            sym = kPadKeySyms[key];
            pressed = shows;
            return true;
        }
    }
    return false;
}

// Opens device index into the first free slot and reports it; a device already open, or one that
// cannot be opened, or a fifth, is left out.
void openDevice(int index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // The first emptied slot below the count, else the next one after it.
    int slot = kMaxJoysticks;
    for (int i = slotCount - 1; i >= 0; --i) {
        if (joysticks[i] == nullptr)
            slot = i;
        else if (SDL_JoystickInstanceID(joysticks[i]) == id)
            return;
    }
    if (slot == kMaxJoysticks) slot = slotCount;
    if (slot >= kMaxJoysticks) return;
    // A pad the media library knows the layout of is opened as a game controller.
    SDL_GameController* pad = SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr;
    SDL_Joystick* joystick =
        pad != nullptr ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(index);
    if (joystick == nullptr) return;
    joysticks[slot] = joystick;
    controllers[slot] = pad;
    padKeys[slot] = {};
    const char* name = SDL_JoystickNameForIndex(index);
    std::printf("Joystick: %s at offet: %d\n", name != nullptr ? name : "", slot);
    std::fflush(stdout);
    if (slot == slotCount) ++slotCount;
}

// Closes the slot's joystick, or its pad, and empties the slot.
void closeSlot(int slot) {
    if (controllers[slot] != nullptr)
        SDL_GameControllerClose(controllers[slot]);
    else if (joysticks[slot] != nullptr)
        SDL_JoystickClose(joysticks[slot]);
    joysticks[slot] = nullptr;
    controllers[slot] = nullptr;
    padKeys[slot] = {};
}

// Closes the slot of a joystick that was removed.
void closeInstance(SDL_JoystickID id) {
    for (int slot = 0; slot < slotCount; ++slot)
        if (joysticks[slot] != nullptr && SDL_JoystickInstanceID(joysticks[slot]) == id)
            closeSlot(slot);
}

}  // namespace

int32_t Event::translate_key(int32_t sym) {
    for (const KeyMapping& m : kKeyTable)
        if (m.sym == sym) return m.key;
    return sym;
}

bool Event::poll() {
    kind = key = sym = button = state = 0;
    if (SDL_PollEvent(&buffer) == 0) {
        // The queue is empty: what the pads' controls give comes after it, as keys.
        SDL_Keycode pad = 0;
        bool pressed = false;
        if (!nextPadKey(pad, pressed)) return false;
        kind = pressed ? KindKeyPressed : KindKeyReleased;
        sym = pad;
        key = translate_key(sym);
        return true;
    }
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
        // Pads come and go at any time; a browser shows one only after its first button press.
        case SDL_JOYDEVICEADDED:
            openDevice(buffer.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            closeInstance(buffer.jdevice.which);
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
    // A joystick that cannot be opened is left out, as if it were not attached.
    for (int i = 0; i < SDL_NumJoysticks() && slotCount < kMaxJoysticks; ++i) openDevice(i);
}

void close_joysticks() {
    // The count stays as it was; the slots are emptied so that a late query answers false
    // instead of reading a closed joystick.
    for (int slot = 0; slot < slotCount; ++slot) closeSlot(slot);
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
