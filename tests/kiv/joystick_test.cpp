// Joysticks: opening, the report line, and the hat and button codes, on SDL's virtual joysticks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/event.h"
#include "kiv/system.h"

using kiv::event::joystick_pressed;

namespace {

constexpr int kButtons = 10;

class Joysticks : public testing::Test {
  protected:
    void SetUp() override {
        // Without a focused window SDL drops virtual presses unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        delete kiv::system::create_window(1280, 720);
        if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
    }
    void TearDown() override {
        kiv::event::close_joysticks();
        kiv::system::quit_system();
    }

    // Attaches a virtual joystick with one hat and ten buttons; returns its device index.
    static int attach(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.nbuttons = kButtons;
        desc.nhats = 1;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    // Opens the joysticks as the program does and returns what was reported.
    static std::string openAndCapture() {
        testing::internal::CaptureStdout();
        kiv::event::open_joysticks();
        return testing::internal::GetCapturedStdout();
    }

    // The state is read as the last event pump left it, as in the main loop.
    static void pump() {
        kiv::event::Event e;
        while (e.poll()) {
        }
    }

    static SDL_Joystick* device(int index) {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }

    // Which of the engine codes 1 to 12 slot answers true for.
    static std::vector<int> pressedCodes(int slot) {
        std::vector<int> codes;
        for (int code = 1; code <= 12; ++code)
            if (joystick_pressed(slot, code)) codes.push_back(code);
        return codes;
    }
};

TEST_F(Joysticks, NoneAttachedReportsNothingAndAnswersFalse) {
    EXPECT_EQ(openAndCapture(), "");
    EXPECT_EQ(kiv::event::joystick_count(), 0);
    pump();
    for (int slot = 0; slot < 4; ++slot)
        for (int code = 0; code <= 13; ++code)
            EXPECT_FALSE(joystick_pressed(slot, code)) << slot << " " << code;
}

TEST_F(Joysticks, OneAttachedIsReportedWithItsSlot) {
    attach("fourfall test pad");
    EXPECT_EQ(openAndCapture(), "Joystick: fourfall test pad at offet: 0\n");
    EXPECT_EQ(kiv::event::joystick_count(), 1);
}

TEST_F(Joysticks, HatDirectionsAnswerCodesOneToFour) {
    const int index = attach("pad");
    openAndCapture();
    SDL_Joystick* pad = device(index);
    ASSERT_NE(pad, nullptr);
    struct Case {
        Uint8 hat;
        std::vector<int> codes;  // 1 left, 2 right, 3 up, 4 down
    };
    const Case cases[] = {
        {SDL_HAT_CENTERED, {}},      {SDL_HAT_LEFT, {1}}, {SDL_HAT_RIGHT, {2}},
        {SDL_HAT_UP, {3}},           {SDL_HAT_DOWN, {4}}, {SDL_HAT_LEFTUP, {1, 3}},
        {SDL_HAT_RIGHTDOWN, {2, 4}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SDL_JoystickSetVirtualHat(pad, 0, c.hat), 0) << SDL_GetError();
        pump();
        EXPECT_EQ(pressedCodes(0), c.codes) << "hat " << int(c.hat);
    }
}

TEST_F(Joysticks, ButtonsAnswerTheirCodes) {
    const int index = attach("pad");
    openAndCapture();
    SDL_Joystick* pad = device(index);
    ASSERT_NE(pad, nullptr);
    // Button 1 is the quit button of the main loop (code 5); button 0 stands for 10 to 12.
    const std::vector<int> expected[kButtons] = {
        {10, 11, 12}, {5}, {8}, {6}, {7}, {}, {}, {}, {9}, {},
    };
    for (int button = 0; button < kButtons; ++button) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED), 0) << SDL_GetError();
        pump();
        EXPECT_EQ(pressedCodes(0), expected[button]) << "button " << button;
        EXPECT_FALSE(joystick_pressed(0, 0));
        EXPECT_FALSE(joystick_pressed(0, 13));
        EXPECT_FALSE(joystick_pressed(1, kiv::event::JoystickButton1)) << "slot 1 is empty";
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED), 0);
    }
    pump();
    EXPECT_EQ(pressedCodes(0), std::vector<int>{});
}

TEST_F(Joysticks, OnlyFourAreStoredAndReported) {
    std::vector<int> indices;
    for (const char* name : {"pad A", "pad B", "pad C", "pad D", "pad E"})
        indices.push_back(attach(name));
    ASSERT_EQ(SDL_NumJoysticks(), 5);
    EXPECT_EQ(openAndCapture(),
              "Joystick: pad A at offet: 0\n"
              "Joystick: pad B at offet: 1\n"
              "Joystick: pad C at offet: 2\n"
              "Joystick: pad D at offet: 3\n");
    EXPECT_EQ(kiv::event::joystick_count(), 4);

    // Each slot answers for its own device; the fifth device is in none.
    for (int slot = 0; slot < 5; ++slot) {
        SDL_Joystick* pad = SDL_JoystickOpen(indices[slot]);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED), 0);
        pump();
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(joystick_pressed(other, kiv::event::JoystickButton1), other == slot)
                << slot << " " << other;
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, 1, SDL_RELEASED), 0);
        SDL_JoystickClose(pad);
    }
}

// A pad plugged in after start-up is opened and reported as it comes; a removed one is closed, and
// the next pad takes its slot.
TEST_F(Joysticks, PadsComeAndGoAtAnyTime) {
    EXPECT_EQ(openAndCapture(), "");
    const int late = attach("late pad");
    testing::internal::CaptureStdout();
    pump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Joystick: late pad at offet: 0\n");
    EXPECT_EQ(kiv::event::joystick_count(), 1);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(device(late), 1, SDL_PRESSED), 0);
    pump();
    EXPECT_TRUE(joystick_pressed(0, kiv::event::JoystickButton1));

    ASSERT_EQ(SDL_JoystickDetachVirtual(late), 0) << SDL_GetError();
    pump();
    EXPECT_FALSE(joystick_pressed(0, kiv::event::JoystickButton1)) << "a removed pad is read";
    attach("second pad");
    testing::internal::CaptureStdout();
    pump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Joystick: second pad at offet: 0\n");
    kiv::event::close_joysticks();
    EXPECT_FALSE(joystick_pressed(0, 5)) << "a closed joystick is not read";
}

// A standard pad: the media library's own layout for a virtual pad of 15 buttons and 6 axes puts
// A at button 0, Back at 4, Start at 6, and the d-pad up, down, left, right at 11 to 14.
class Pads : public Joysticks {
  protected:
    void SetUp() override {
        Joysticks::SetUp();
        if (IsSkipped()) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.nbuttons = 15;
        desc.naxes = 6;
        desc.name = "standard pad";
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index));
        openAndCapture();
        pump();
        pad = device(index);
    }

    // The keys the next polls give, as "+sym" for a press and "-sym" for a release.
    static std::vector<std::string> keys() {
        std::vector<std::string> got;
        kiv::event::Event e;
        while (e.poll())
            if (e.kind == kiv::event::KindKeyPressed || e.kind == kiv::event::KindKeyReleased)
                got.push_back((e.kind == kiv::event::KindKeyPressed ? "+" : "-") +
                              std::to_string(e.sym));
        return got;
    }

    int index = -1;
    SDL_Joystick* pad = nullptr;
};

TEST_F(Pads, EachControlGivesItsKey) {
    struct Case {
        const char* what;
        int button;  // or -1 for the stick
        Sint16 x, y;
        SDL_Keycode sym;
    };
    const Case cases[] = {
        {"A", 0, 0, 0, SDLK_RETURN},
        {"Back", 4, 0, 0, SDLK_m},
        {"Start", 6, 0, 0, SDLK_AUDIOPLAY},
        {"d-pad up", 11, 0, 0, SDLK_UP},
        {"d-pad down", 12, 0, 0, SDLK_DOWN},
        {"d-pad left", 13, 0, 0, SDLK_LEFT},
        {"d-pad right", 14, 0, 0, SDLK_RIGHT},
        {"stick left", -1, -30000, 0, SDLK_LEFT},
        {"stick right", -1, 30000, 0, SDLK_RIGHT},
        {"stick up", -1, 0, -30000, SDLK_UP},
        {"stick down", -1, 0, 30000, SDLK_DOWN},
    };
    for (const Case& c : cases) {
        const std::string sym = std::to_string(c.sym);
        if (c.button >= 0) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.button, SDL_PRESSED), 0);
        } else {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 0, c.x), 0);
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 1, c.y), 0);
        }
        EXPECT_EQ(keys(), std::vector<std::string>{"+" + sym}) << c.what;
        if (c.button >= 0) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.button, SDL_RELEASED), 0);
        } else {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 0, 0), 0);
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 1, 0), 0);
        }
        EXPECT_EQ(keys(), std::vector<std::string>{"-" + sym}) << c.what << " let go";
    }
    // A stick a little off its rest is in the dead zone: no key.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 0, -6000), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 1, 6000), 0);
    EXPECT_EQ(keys(), std::vector<std::string>{});
}

// A held direction repeats as a held key does, each of the four, from the d-pad and the stick
// alike: not before about a quarter of a second, then about twenty times a second. A held button
// does not repeat. A loaded machine polls late, so no bound here reads the clock against the time
// the test began: the first press comes in the very first poll, and each repeat's distance from the
// one before is measured from the clock before the earlier poll to the clock after the later one,
// which is never shorter than the distance the engine measured.
TEST_F(Pads, AHeldDirectionRepeats) {
    struct Case {
        const char* what;
        int button;  // or -1 for the stick
        Sint16 x, y;
        SDL_Keycode sym;
        bool repeats;
    };
    const Case cases[] = {
        {"d-pad left", 13, 0, 0, SDLK_LEFT, true},     {"d-pad right", 14, 0, 0, SDLK_RIGHT, true},
        {"d-pad up", 11, 0, 0, SDLK_UP, true},         {"d-pad down", 12, 0, 0, SDLK_DOWN, true},
        {"stick down", -1, 0, 30000, SDLK_DOWN, true}, {"Start", 6, 0, 0, SDLK_AUDIOPLAY, false},
    };
    // When a press was seen: the clock just before and just after the poll that gave it.
    struct Seen {
        Uint32 before, after;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string press = "+" + std::to_string(c.sym);
        if (c.button >= 0) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.button, SDL_PRESSED), 0);
        } else {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 0, c.x), 0);
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 1, c.y), 0);
        }
        // Held for 600 ms, and on a direction until three presses came (at most 5 s).
        const Uint32 start = SDL_GetTicks();
        std::vector<Seen> presses;
        int polls = 0, firstPoll = -1;
        for (;;) {
            const Uint32 held = SDL_GetTicks() - start;
            if (held >= 5000 || (held >= 600 && (!c.repeats || presses.size() >= 3))) break;
            const Uint32 before = SDL_GetTicks();
            const std::vector<std::string> got = keys();
            const Uint32 after = SDL_GetTicks();
            for (const std::string& key : got) {
                if (key != press) continue;
                if (presses.empty()) firstPoll = polls;
                presses.push_back({before, after});
            }
            ++polls;
            SDL_Delay(5);
        }
        const Uint32 held = SDL_GetTicks() - start;
        ASSERT_GE(presses.size(), 1u);
        EXPECT_EQ(firstPoll, 0) << "the first press comes at once";
        if (c.repeats) {
            ASSERT_GE(presses.size(), 3u) << "held for " << held << " ms";
            EXPECT_GE(presses[1].after - presses[0].before, 200u)
                << "the first repeat comes after a pause";
            for (size_t i = 2; i < presses.size(); ++i)
                EXPECT_GE(presses[i].after - presses[i - 1].before, 40u) << "repeat " << i;
            EXPECT_LE(presses.size(), 2 + held / 40) << "held for " << held << " ms";
        } else {
            EXPECT_EQ(presses.size(), 1u) << "a button repeated";
        }
        if (c.button >= 0) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.button, SDL_RELEASED), 0);
        } else {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 0, 0), 0);
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 1, 0), 0);
        }
        EXPECT_EQ(keys(), std::vector<std::string>{"-" + std::to_string(c.sym)});
    }
}

}  // namespace
