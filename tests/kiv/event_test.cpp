// Input events: SDL's events, pushed into its queue, come out as the engine's Event records.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kiv/event.h"
#include "kiv/system.h"

using kiv::event::Event;

namespace {

// Each test gets a freshly started system and an emptied queue, so its first poll sees the first
// event it pushed itself. The helpers build the raw SDL events, and the tests read them back
// through Event::poll.
class Events : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        // The returned object is not used, so it is deleted at once. The drain has to come after
        // this step, or events queued while the window opened would be polled ahead of the test's
        // own.
        delete kiv::system::create_window(1280, 720);
        drain();
    }
    void TearDown() override { kiv::system::quit_system(); }

    // Empties the queue of whatever SDL itself queued at start-up (window shown and so on).
    static void drain() {
        Event e;
        // poll also returns true for events of no interest, so this loop ends only when the queue
        // is empty, not at the first event that is skipped.
        while (e.poll()) {
        }
    }

    // The state follows from the type, so a caller cannot push a press marked as released. A
    // failed ASSERT returns from this helper only: the test goes on, and its next poll fails in
    // turn.
    static void pushKey(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void pushMouseButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

// The expected values of an Event. The tests fill it with positional brace lists, so changing the
// order of the members changes what every list means.
struct Fields {
    int kind, key, sym, x, y, button, state;
};

// EXPECT rather than ASSERT, so one wrong event reports all its differing fields together.
void expectFields(const Event& e, const Fields& f) {
    EXPECT_EQ(e.kind, f.kind);
    EXPECT_EQ(e.key, f.key);
    EXPECT_EQ(e.sym, f.sym);
    EXPECT_EQ(e.x, f.x);
    EXPECT_EQ(e.y, f.y);
    EXPECT_EQ(e.button, f.button);
    EXPECT_EQ(e.state, f.state);
}

// An SDL key code and the engine code it must come out as.
struct KeyCase {
    SDL_Keycode sym;
    int key;
};
// The keys the game uses are folded into 1 to 7; every other key keeps SDL's code.
constexpr KeyCase kKeyCases[] = {
    {SDLK_LEFT, 1},
    {SDLK_RIGHT, 2},
    {SDLK_UP, 3},
    {SDLK_DOWN, 4},
    {SDLK_RETURN, 5},
    {SDLK_SPACE, 6},
    {SDLK_ESCAPE, 7},
    {SDLK_l, 108},
    {SDLK_a, 97},
    {SDLK_1, 49},
    {SDLK_F1, SDLK_F1},
    {SDLK_KP_ENTER, SDLK_KP_ENTER},
    {SDLK_LSHIFT, SDLK_LSHIFT},
};

// The arrow codes are pinned as numbers first: SDL sets bit 30 on the scancode for keys without a
// character, so scancode 0x50 gives 0x40000050 for the left arrow.
TEST(TranslateKey, FoldsTheGameKeysAndKeepsTheOthers) {
    EXPECT_EQ(SDLK_LEFT, 0x40000050);
    EXPECT_EQ(SDLK_RIGHT, 0x4000004F);
    EXPECT_EQ(SDLK_UP, 0x40000052);
    EXPECT_EQ(SDLK_DOWN, 0x40000051);
    for (const KeyCase& c : kKeyCases) EXPECT_EQ(Event::translate_key(c.sym), c.key) << c.sym;
    EXPECT_EQ(Event::translate_key(0), 0);
    EXPECT_EQ(Event::translate_key(1), 1) << "engine codes are not translated twice";
    EXPECT_EQ(Event::translate_key(7), 7);
}

// A press has kind 2 and a release kind 1, both with the folded code in key and SDL's own in sym.
// The Event is new for each key, so its position is still 0, 0, and the third poll proves that
// each push gave exactly one event.
TEST_F(Events, KeyPressesAndReleasesCarryBothCodes) {
    for (const KeyCase& c : kKeyCases) {
        pushKey(SDL_KEYDOWN, c.sym);
        pushKey(SDL_KEYUP, c.sym);
        Event e;
        ASSERT_TRUE(e.poll());
        expectFields(e, {2, c.key, static_cast<int>(c.sym), 0, 0, 0, 0});
        ASSERT_TRUE(e.poll());
        expectFields(e, {1, c.key, static_cast<int>(c.sym), 0, 0, 0, 0});
        EXPECT_FALSE(e.poll());
    }
}

// The repeat flag makes no difference to the result: three key-downs and one key-up give the kinds
// 2, 2, 2, 1. 27 is SDL's code for Escape, which folds to 7.
TEST_F(Events, HeldKeysRepeatAsPresses) {
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, 1);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, 1);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    Event e;
    for (int kind : {2, 2, 2, 1}) {
        ASSERT_TRUE(e.poll());
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.key, 7);
        EXPECT_EQ(e.sym, 27);
    }
    EXPECT_FALSE(e.poll());
}

// One Event is reused for every poll, since what is tested is carried from one to the next: the
// key press after the click still reports 321, 654, while its button and state are back at 0.
TEST_F(Events, AClickGivesPressAndReleaseAndItsPositionStays) {
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 321, 654);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 321, 654);
    pushKey(SDL_KEYDOWN, SDLK_l);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 9);
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // Differs from the last click at 7, 9, so a poll that took the motion's position would
        // show up in the next two checks.
        motion.motion.x = 1000;
        motion.motion.y = 500;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    Event e;
    ASSERT_TRUE(e.poll());
    // For mouse buttons the kind is 3 both ways, and the state tells a press (2) from a release
    // (1).
    expectFields(e, {3, 0, 0, 321, 654, SDL_BUTTON_LEFT, 2});
    ASSERT_TRUE(e.poll());
    expectFields(e, {3, 0, 0, 321, 654, SDL_BUTTON_LEFT, 1});
    ASSERT_TRUE(e.poll());
    expectFields(e, {2, 108, 108, 321, 654, 0, 0});
    ASSERT_TRUE(e.poll());
    expectFields(e, {3, 0, 0, 7, 9, SDL_BUTTON_RIGHT, 2});
    ASSERT_TRUE(e.poll());  // motion is an event of no interest and moves nothing
    expectFields(e, {0, 0, 0, 7, 9, 0, 0});
    ASSERT_TRUE(e.poll());
    expectFields(e, {4, 0, 0, 7, 9, 0, 4});
    EXPECT_FALSE(e.poll());
}

TEST_F(Events, AnEmptyQueueClearsAllButThePosition) {
    Event e;
    // Every field starts with a non-zero value, so each one that poll clears is seen to change,
    // and 11, 12 is seen to stay.
    e.kind = 3;
    e.key = 9;
    e.sym = 9;
    e.x = 11;
    e.y = 12;
    e.button = 1;
    e.state = 2;
    EXPECT_FALSE(e.poll());
    expectFields(e, {0, 0, 0, 11, 12, 0, 0});
}

TEST_F(Events, PostedCodesArriveInOrderFromAnyThread) {
    ASSERT_TRUE(kiv::event::post_user_event(41));
    std::thread timer([] { EXPECT_TRUE(kiv::event::post_user_event(42)); });
    // Joining before the key is pushed fixes the order of the queue: 41, 42, then Return.
    timer.join();
    pushKey(SDL_KEYDOWN, SDLK_RETURN);

    Event e;
    ASSERT_TRUE(e.poll());
    // The posted code arrives in key, and sym stays 0.
    expectFields(e, {kiv::event::KindUser, 41, 0, 0, 0, 0, 0});
    ASSERT_TRUE(e.poll());
    expectFields(e, {kiv::event::KindUser, 42, 0, 0, 0, 0, 0});
    ASSERT_TRUE(e.poll());
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.key, 5);
    EXPECT_FALSE(e.poll());
}

// The thread the last callback ran on.
std::atomic<SDL_threadID> callbackThread{0};

// SDL runs timer callbacks on a thread of its own. The thread's id is stored before the post, so
// it is set by the time the event can be read. Returning the interval keeps the timer going; 0
// would end it.
uint32_t postEleven(uint32_t interval, void* /*param*/) {
    callbackThread = SDL_ThreadID();
    kiv::event::post_user_event(11);
    return interval;
}

TEST_F(Events, ATimerCallbackHandsItsWorkToTheMainThread) {
    const int id = kiv::system::add_timer(10, postEleven);
    ASSERT_NE(id, 0);
    Event e;
    int received = 0;
    // Three firings at 10 ms need about 30 ms, so the five seconds only bound a timer that never
    // fires. SDL_TICKS_PASSED compares by difference and so copes with the tick counter wrapping.
    const Uint32 deadline = SDL_GetTicks() + 5000;
    // The timer keeps firing while the queue is drained, so one drain may bring more than the
    // three events waited for.
    while (received < 3 && !SDL_TICKS_PASSED(SDL_GetTicks(), deadline)) {
        while (e.poll())
            if (e.kind == kiv::event::KindUser && e.key == 11) ++received;
        SDL_Delay(1);
    }
    EXPECT_NE(kiv::system::remove_timer(id), 0);
    EXPECT_GE(received, 3);
    // The events were posted elsewhere and read here.
    EXPECT_NE(callbackThread.load(), 0u);
    EXPECT_NE(callbackThread.load(), SDL_ThreadID());
}

TEST_F(Events, SomebodyElsesUserEventIsOfNoInterest) {
    SDL_Event other{};
    // Reserves a user event type of its own, apart from the engine's. Had poll taken the event for
    // a posted one, the 5 would appear in key; instead poll returns true with kind 0.
    other.type = SDL_RegisterEvents(1);
    other.user.code = 5;
    ASSERT_EQ(SDL_PushEvent(&other), 1);
    Event e;
    ASSERT_TRUE(e.poll());
    expectFields(e, {0, 0, 0, 0, 0, 0, 0});
}

}  // namespace
