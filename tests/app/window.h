// tests/app/window.h: the program's window under SDL's dummy driver, input pushed into its queue,
// and what the window shows after a presentation.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/loop.h"
#include "kiv/event.h"
#include "kiv/system.h"
#include "kiv/video.h"
#include "tests/app/kept_folder.h"

namespace fourfall::test {

// A window of the game's size with its frame, opened afresh for each test.
class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // No window has focus under the dummy driver: joystick presses need this to count.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        screen.reset(kiv::system::create_window(1280, 720));
        // Frames are presented as the program presents them: half of each copy to the window on
        // the effects' helper thread.
        sharePresentation();
        resetProgramState();
    }
    void TearDown() override {
        resetProgramState();
        kiv::event::close_joysticks();
        kiv::system::share_presentation(nullptr);
        kiv::system::quit_system();
    }

    // The folder of this test's kept files, for the fixture's lifetime.
    KeptFolder kept_;

    std::unique_ptr<kiv::video::Surface> screen;
};

// Queues a key press (down true) or release with the media library's key code.
inline void pushKey(SDL_Keycode sym, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Queues what closing the window sends.
inline void pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The program's one window: the engine opens exactly one, so it is the only id that answers.
inline SDL_Window* programWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// What the window shows, pixel by pixel as 0xRRGGBB, row by row; empty without a window surface.
inline std::vector<uint32_t> shownFrame() {
    std::vector<uint32_t> shown;
    SDL_Window* window = programWindow();
    SDL_Surface* video = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (video == nullptr) return shown;
    const int bytes = video->format->BytesPerPixel;
    shown.reserve(static_cast<size_t>(video->w) * static_cast<size_t>(video->h));
    for (int y = 0; y < video->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(video->pixels) + y * video->pitch;
        for (int x = 0; x < video->w; ++x) {
            Uint32 word = 0;
            std::memcpy(&word, row + x * bytes, static_cast<size_t>(bytes));
            uint8_t r, g, b;
            SDL_GetRGB(word, video->format, &r, &g, &b);
            shown.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
        }
    }
    return shown;
}

// How a frame's pixel word shows over black: an opaque pixel its colour as 0xRRGGBB, a fully
// transparent one black; the frames of the game hold no other alpha.
inline uint32_t shownWord(uint32_t word) {
    if ((word >> 24) != 255) return 0;
    return (word & 0xFF) << 16 | (word & 0xFF00) | ((word >> 16) & 0xFF);
}

// Attaches a virtual joystick with one hat and ten buttons and returns its device index.
inline int attachJoystick() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = 10;
    desc.nhats = 1;
    desc.name = "fourfall test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
}

// The opened joystick of a device index.
inline SDL_Joystick* joystickOf(int index) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
}

}  // namespace fourfall::test
