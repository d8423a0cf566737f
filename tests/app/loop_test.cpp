// The loop driven for real: passes with input pushed into the queue, the joystick's quit button
// on a virtual joystick, and mainLoop itself run to its end and the shutdown it is given.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/program.h"
#include "assets/font_data.h"
#include "kiv/event.h"
#include "kiv/system.h"
#include "tests/app/window.h"

namespace {

using namespace fourfall;

class Loop : public test::WindowTest {
  protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // The start screen's texts, with the game's font; no pictures are needed here.
        if (assets.font.width == 0) {
            ASSERT_TRUE(assets.font.loadFont(fontData, fontDataSize));
        }
    }

    // Attaches a virtual joystick and opens it as the program does; returns its handle.
    static SDL_Joystick* openPad() {
        const int index = test::attachJoystick();
        testing::internal::CaptureStdout();
        kiv::event::open_joysticks();
        testing::internal::GetCapturedStdout();
        return test::joystickOf(index);
    }
};

TEST_F(Loop, APassGoesOnUntilThePlayerAsksToLeave) {
    struct Case {
        const char* what;
        std::function<void()> input;
        bool goesOn;
        GameState after;
    };
    const Case cases[] = {
        {"nothing", [] {}, true, StartScreen},
        {"Escape released", [] { test::pushKey(SDLK_ESCAPE, false); }, true, StartScreen},
        {"Space", [] { test::pushKey(SDLK_SPACE, true); }, true, StartScreen},
        {"Escape", [] { test::pushKey(SDLK_ESCAPE, true); }, false, StartScreen},
        {"the window closed", [] { test::pushQuit(); }, false, StartScreen},
        // Later events of the pass that ends the program are still acted on.
        {"the window closed, then Return",
         [] {
             test::pushQuit();
             test::pushKey(SDLK_RETURN, true);
         },
         false, Playing},
    };
    for (const Case& c : cases) {
        resetProgramState();
        c.input();
        EXPECT_EQ(loopPass(*screen), c.goesOn) << c.what;
        EXPECT_EQ(program.gameState, c.after) << c.what;
    }
}

// Only button 1, the one that stands for code 5, ends the program; the other buttons and the hat
// do nothing on any pass.
TEST_F(Loop, TheJoysticksQuitButtonEndsThePass) {
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
    SDL_Joystick* pad = openPad();
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    for (int button = 0; button < 10; ++button) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED), 0) << SDL_GetError();
        EXPECT_EQ(loopPass(*screen), button != 1) << "button " << button << " held";
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED), 0);
        EXPECT_TRUE(loopPass(*screen)) << "button " << button << " let go";
    }
    for (int hat : {SDL_HAT_LEFT, SDL_HAT_RIGHT, SDL_HAT_UP, SDL_HAT_DOWN}) {
        ASSERT_EQ(SDL_JoystickSetVirtualHat(pad, 0, static_cast<Uint8>(hat)), 0);
        EXPECT_TRUE(loopPass(*screen)) << "hat " << hat;
    }
}

// A watch that ends a loop which does not end by itself, so that such a fault fails the test
// instead of hanging it.
std::atomic<bool> watchRang{false};
uint32_t ringWatch(uint32_t /*interval*/, void* /*param*/) {
    watchRang = true;
    // Both ways out, in case the fault is in one of them.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    return 0;
}

// The shutdown the loop is given: counts its runs and keeps the frame shown when it ran.
int shutdowns = 0;
std::vector<uint32_t> shownAtShutdown;
int recordShutdown() {
    ++shutdowns;
    shownAtShutdown = test::shownFrame();
    return 7;
}

TEST_F(Loop, MainLoopRunsUntilEscapeTheWindowsCloseOrTheJoystickButtonThenTheShutdown) {
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
    SDL_Joystick* pad = openPad();
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    struct Case {
        const char* what;
        std::function<void()> input;
    };
    const Case cases[] = {
        {"Escape", [] { test::pushKey(SDLK_ESCAPE, true); }},
        {"the window closed", [] { test::pushQuit(); }},
        {"button 1", [pad] { SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED); }},
    };
    for (const Case& c : cases) {
        resetProgramState();
        std::fill(screen->buffer, screen->buffer + 1280 * 720, 0u);
        watchRang = false;
        const int watch = kiv::system::add_timer(5000, ringWatch);
        ASSERT_NE(watch, 0);
        c.input();
        shutdowns = 0;
        shownAtShutdown.clear();
        EXPECT_EQ(mainLoop(*screen, recordShutdown), 7) << c.what << ": not the shutdown's status";
        EXPECT_EQ(shutdowns, 1) << c.what;
        kiv::system::remove_timer(watch);
        EXPECT_FALSE(watchRang) << c.what << " did not end the loop";
        SDL_JoystickSetVirtualButton(pad, 1, SDL_RELEASED);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        // The last pass drew its start frame, the title in white among it, and showed it.
        std::vector<uint32_t> drawn(1280 * 720);
        for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = test::shownWord(screen->buffer[i]);
        EXPECT_TRUE(test::shownFrame() == drawn) << c.what << ": the last frame is not shown";
        EXPECT_TRUE(shownAtShutdown == drawn) << c.what << ": shut down before the last frame";
        EXPECT_NE(std::count(drawn.begin() + 130 * 1280, drawn.begin() + 140 * 1280, 0xFFFFFFu), 0)
            << c.what << ": no title drawn";
    }
}

}  // namespace
