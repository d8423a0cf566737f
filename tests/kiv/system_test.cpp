// The window, presentation and timers, under SDL's dummy video driver.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kiv/event.h"
#include "kiv/present.h"
#include "kiv/system.h"
#include "kiv/video.h"
#include "tests/kiv/refuse_threads.h"

using kiv::video::rgb;
using kiv::video::Surface;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The program's one window: the engine opens exactly one, so it is the only id that answers.
SDL_Window* kivWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

struct Rgb {
    int r, g, b;
};

// What the window shows at (x, y): the dummy driver's window surface is a plain readable one.
Rgb shown(int x, int y) {
    SDL_Surface* video = SDL_GetWindowSurface(kivWindow());
    if (video == nullptr) return {-1, -1, -1};
    const auto* row = static_cast<const uint8_t*>(video->pixels) + y * video->pitch;
    Uint32 word = 0;
    std::memcpy(&word, row + x * video->format->BytesPerPixel, video->format->BytesPerPixel);
    uint8_t r, g, b;
    SDL_GetRGB(word, video->format, &r, &g, &b);
    return {r, g, b};
}

// A pixel word with the given bytes in the engine's order, alpha included.
uint32_t word(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

class Window : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        frame.reset(kiv::system::create_window(kWidth, kHeight));
    }
    void TearDown() override { EXPECT_EQ(kiv::system::quit_system(), 0); }

    std::unique_ptr<Surface> frame;
};

TEST_F(Window, OpensTheCaptionedWindowAndAZeroFrameOfItsSize) {
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, kWidth);
    EXPECT_EQ(frame->height, kHeight);
    EXPECT_EQ(frame->pixel_size, 4);
    EXPECT_EQ(frame->owns_buffer, 1);
    ASSERT_NE(frame->buffer, nullptr);
    for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(frame->buffer[i], 0u) << "pixel " << i;

    SDL_Window* window = kivWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "[kiv]");
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_EQ(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL), 0u);
    SDL_Surface* video = SDL_GetWindowSurface(window);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->w, kWidth);
    EXPECT_EQ(video->h, kHeight);
}

TEST_F(Window, PresentsTheFrameOverBlackWithAlphaAsOpacity) {
    struct Case {
        int x, y;
        uint32_t pixel;
        Rgb expected;
        int tolerance;
    };
    const Case cases[] = {
        {0, 0, 0u, {0, 0, 0}, 0},                            // all zero: black
        {1, 0, word(255, 255, 255, 0), {0, 0, 0}, 0},        // alpha 0 hides any colour
        {2, 0, rgb(255, 0, 0).value(), {255, 0, 0}, 0},      // opaque: exact
        {3, 0, rgb(10, 200, 30).value(), {10, 200, 30}, 0},  // channels keep their places
        {kWidth - 1, kHeight - 1, rgb(1, 2, 3).value(), {1, 2, 3}, 0},  // the last pixel too
        {640, 360, word(200, 100, 50, 128), {100, 50, 25}, 2},  // half opacity: half brightness
        {5, 7, word(255, 255, 255, 128), {128, 128, 128}, 2},
    };
    for (const Case& c : cases) frame->buffer[c.y * kWidth + c.x] = c.pixel;
    std::vector<uint32_t> before(frame->buffer, frame->buffer + kWidth * kHeight);
    uint32_t* const buffer = frame->buffer;

    EXPECT_EQ(kiv::system::copy_surface(*frame), 1);

    for (const Case& c : cases) {
        const Rgb got = shown(c.x, c.y);
        EXPECT_NEAR(got.r, c.expected.r, c.tolerance) << c.x << "," << c.y;
        EXPECT_NEAR(got.g, c.expected.g, c.tolerance) << c.x << "," << c.y;
        EXPECT_NEAR(got.b, c.expected.b, c.tolerance) << c.x << "," << c.y;
    }
    EXPECT_EQ(frame->buffer, buffer);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), frame->buffer))
        << "presenting changed the frame";
}

// What the media library's own blending shows for a frame: the frame laid over black on a
// surface of the window surface's kind, word for word.
std::vector<uint32_t> blendedBySdl(const Surface& frame, const SDL_Surface* video) {
    SDL_Surface* from = kiv::system::create_rgba_surface(frame.width, frame.height);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormat(0, video->w, video->h, 32, video->format->format);
    std::memcpy(from->pixels, frame.buffer, sizeof(uint32_t) * frame.width * frame.height);
    SDL_FillRect(to, nullptr, 0);
    SDL_BlitSurface(from, nullptr, to, nullptr);
    std::vector<uint32_t> words(static_cast<const uint32_t*>(to->pixels),
                                static_cast<const uint32_t*>(to->pixels) + video->w * video->h);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return words;
}

// A presentation that shares its copy: the lower half on a thread of its own.
void halvesOnTwoThreads(void (*part)(void* work, int half), void* work) {
    std::thread lower(part, work, 1);
    part(work, 0);
    lower.join();
}

// Presentation writes opaque and fully transparent frames itself, alone or with its halves on two
// threads; the words it shows are exactly the media library's blend, and so are those of a frame
// with partly transparent pixels (in its last row or its first), which it leaves to the library.
TEST_F(Window, PresentsExactlyWhatTheLibraryBlendShows) {
    const struct {
        const char* name;
        uint32_t alphas[3];
        int partlyAt;
        kiv::system::HalvesRunner runner;
    } cases[] = {{"opaque", {255, 255, 255}, -1, nullptr},
                 {"opaque and transparent", {255, 0, 255}, -1, nullptr},
                 {"partly transparent", {255, 0, 77}, kWidth * kHeight - 1, nullptr},
                 {"opaque, two threads", {255, 255, 255}, -1, halvesOnTwoThreads},
                 {"opaque and transparent, two threads", {255, 0, 255}, -1, halvesOnTwoThreads},
                 {"one partly transparent pixel at the end, two threads",
                  {255, 0, 255},
                  kWidth * kHeight - 1,
                  halvesOnTwoThreads},
                 {"one partly transparent pixel at the start, two threads",
                  {255, 0, 255},
                  0,
                  halvesOnTwoThreads}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kiv::system::share_presentation(c.runner);
        uint32_t seed = 12345;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            seed = seed * 1103515245u + 12345u;
            frame->buffer[i] = (seed >> 8 & 0xFFFFFF) | c.alphas[(seed >> 3) % 3] << 24;
        }
        // The partly transparent pixel sits in the last row, after every other row was written,
        // or in the first, before any.
        if (c.partlyAt >= 0) frame->buffer[c.partlyAt] = word(9, 8, 7, 77);
        kiv::system::copy_surface(*frame);
        kiv::system::share_presentation(nullptr);
        SDL_Surface* video = SDL_GetWindowSurface(kivWindow());
        ASSERT_NE(video, nullptr);
        ASSERT_EQ(video->pitch, kWidth * 4);
        const std::vector<uint32_t> expected = blendedBySdl(*frame, video);
        const auto* shownWords = static_cast<const uint32_t*>(video->pixels);
        int differing = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (shownWords[i] != expected[i] && differing < 3)
                ADD_FAILURE() << "word " << i << " of " << std::hex << frame->buffer[i] << " shows "
                              << shownWords[i] << ", not " << expected[i];
            differing += shownWords[i] != expected[i];
        }
        EXPECT_EQ(differing, 0);
    }
}

// The words a frame gives written without the library, on both kinds of window surface there are
// (xRGB on the desktop, xBGR in a browser), against the library's own blend; rows of an odd width
// so that the last pixels of a row are not a whole quad. Written opaque (for a page's canvas),
// they are that blend with every unused byte 255, as the library's browser code made them. Laid
// over black, a frame that cannot be written so is blended by the library, opaque too when asked.
TEST(WriteUnblended, GivesTheLibraryBlendOnXrgbAndXbgrOrRefuses) {
    constexpr int w = 37;
    constexpr int h = 5;
    const struct {
        const char* name;
        uint32_t alphas[3];
        bool written;
    } cases[] = {{"opaque", {255, 255, 255}, true},
                 {"opaque and transparent", {255, 0, 255}, true},
                 {"partly transparent", {255, 0, 1}, false}};
    using kiv::system::UnusedByte;
    const struct {
        Uint32 kind;
        UnusedByte unused;
    } surfaces[] = {{SDL_PIXELFORMAT_RGB888, UnusedByte::Alpha},
                    {SDL_PIXELFORMAT_BGR888, UnusedByte::Alpha},
                    {SDL_PIXELFORMAT_RGB888, UnusedByte::Opaque},
                    {SDL_PIXELFORMAT_BGR888, UnusedByte::Opaque}};
    for (const auto& [kind, unused] : surfaces) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(kind)) + ", " + c.name +
                         (unused == UnusedByte::Opaque ? ", opaque" : ""));
            SDL_Surface* frame = kiv::system::create_rgba_surface(w, h);
            SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kind);
            SDL_Surface* blended = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kind);
            ASSERT_TRUE(frame && window && blended) << SDL_GetError();
            auto* pixels = static_cast<uint32_t*>(frame->pixels);
            uint32_t seed = 99;
            for (int i = 0; i < w * h; ++i) {
                seed = seed * 1103515245u + 12345u;
                pixels[i] = (seed >> 8 & 0xFFFFFF) | c.alphas[(seed >> 3) % 3] << 24;
            }
            SDL_FillRect(blended, nullptr, 0);
            SDL_BlitSurface(frame, nullptr, blended, nullptr);
            auto* expected = static_cast<uint32_t*>(blended->pixels);
            if (unused == UnusedByte::Opaque)
                for (int i = 0; i < w * h; ++i) expected[i] |= 0xFF000000;
            EXPECT_EQ(kiv::system::write_unblended(frame, window, unused), c.written);
            const size_t bytes = sizeof(uint32_t) * w * h;
            if (c.written) {
                EXPECT_EQ(std::memcmp(window->pixels, expected, bytes), 0);
            }
            SDL_FillRect(window, nullptr, 0x55555555);
            kiv::system::lay_over_black(frame, window, unused, nullptr);
            EXPECT_EQ(std::memcmp(window->pixels, expected, bytes), 0) << "laid over black";
            SDL_FreeSurface(frame);
            SDL_FreeSurface(window);
            SDL_FreeSurface(blended);
        }
    }
    // Any other kind of window surface is left to the library, untouched.
    SDL_Surface* frame = kiv::system::create_rgba_surface(w, h);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
    SDL_FillRect(frame, nullptr, 0xFFFFFFFF);
    SDL_FillRect(window, nullptr, 0x1234);
    EXPECT_FALSE(kiv::system::write_unblended(frame, window));
    EXPECT_EQ(static_cast<const uint16_t*>(window->pixels)[w * h - 1], 0x1234);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(window);
}

TEST_F(Window, EachFrameStartsFromBlackNotFromThePreviousOne) {
    for (int i = 0; i < kWidth * kHeight; ++i) frame->buffer[i] = rgb(255, 255, 255).value();
    kiv::system::copy_surface(*frame);
    ASSERT_EQ(shown(100, 100).r, 255);

    for (int i = 0; i < kWidth * kHeight; ++i) frame->buffer[i] = word(255, 255, 255, 0);
    frame->buffer[0] = word(200, 100, 50, 128);
    kiv::system::copy_surface(*frame);
    const Rgb transparent = shown(100, 100);
    EXPECT_EQ(transparent.r, 0);
    EXPECT_EQ(transparent.g, 0);
    EXPECT_EQ(transparent.b, 0);
    EXPECT_NEAR(shown(0, 0).r, 100, 2);
}

TEST_F(Window, TheGenericSurfaceGetsItsOwnPixelsBackAfterEachTransfer) {
    // Draw straight into the generic surface's own pixels and show them.
    auto* own = static_cast<uint32_t*>(kiv::system::screen_pixels());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, frame->buffer);
    own[10] = rgb(0, 0, 255).value();
    kiv::system::update_screen();
    EXPECT_EQ(shown(10, 0).b, 255);

    // A frame transfer borrows nothing for longer than itself: the generic surface points at
    // its own block again and that block still holds what was drawn into it.
    frame->buffer[10] = rgb(0, 255, 0).value();
    kiv::system::copy_surface(*frame);
    EXPECT_EQ(shown(10, 0).g, 255);
    EXPECT_EQ(shown(10, 0).b, 0);
    auto* after = static_cast<uint32_t*>(kiv::system::screen_pixels());
    EXPECT_EQ(after, own);
    EXPECT_EQ(after[10], rgb(0, 0, 255).value());
    kiv::system::update_screen();
    EXPECT_EQ(shown(10, 0).b, 255);
    EXPECT_EQ(shown(10, 0).g, 0);
}

TEST_F(Window, AFrameWithoutPixelsStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Surface empty;
    EXPECT_DEATH(kiv::system::copy_surface(empty), "surface.buffer != 0");
}

TEST_F(Window, SplitsColoursAndMakesSurfacesInTheEngineByteOrder) {
    uint8_t r = 0, g = 0, b = 0;
    kiv::video::get_rgb(rgb(1, 2, 3), &r, &g, &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);

    SDL_Surface* s = kiv::system::create_rgba_surface(30, 20);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->w, 30);
    EXPECT_EQ(s->h, 20);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    EXPECT_EQ(s->format->Rmask, 0x000000FFu);
    EXPECT_EQ(s->format->Gmask, 0x0000FF00u);
    EXPECT_EQ(s->format->Bmask, 0x00FF0000u);
    EXPECT_EQ(s->format->Amask, 0xFF000000u);
    SDL_FreeSurface(s);
}

TEST_F(Window, FullScreenAndBackKeepsTheWindowSizeAndPresentation) {
    kiv::system::toggle_fullscreen();
    EXPECT_NE(SDL_GetWindowFlags(kivWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    kiv::system::toggle_fullscreen();
    SDL_Window* window = kivWindow();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    frame->buffer[kWidth * kHeight - 1] = rgb(9, 8, 7).value();
    kiv::system::copy_surface(*frame);
    EXPECT_EQ(shown(kWidth - 1, kHeight - 1).r, 9);
}

// Start-up failures, provoked with a video driver that does not exist.
class BrokenVideo : public testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) saved = old;
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    }
    void TearDown() override {
        SDL_Quit();
        if (saved.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    }
    std::string saved;
};

TEST_F(BrokenVideo, InitSystemAnswersZero) {
    EXPECT_EQ(kiv::system::init_system(), 0);
}

TEST_F(BrokenVideo, CreateWindowThrowsAndLeavesNoFrameBehind) {
    try {
        delete kiv::system::create_window(kWidth, kHeight);
        ADD_FAILURE() << "a window without a video driver";
    } catch (const kiv::Exception& e) {
        EXPECT_EQ(e.message, "Error could not create Generic Surface");
    }
}

// While set, the window's generic surface cannot be made, as when memory runs out there.
std::atomic<bool> refuseGenericSurface{false};

}  // namespace

// The program's own SDL_CreateRGBSurfaceWithFormatFrom comes before SDL's for the engine, which is
// linked into it; it refuses on demand and otherwise passes the call on to SDL's.
extern "C" SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height,
                                                           int depth, int pitch, Uint32 format) {
    if (refuseGenericSurface.load()) {
        SDL_OutOfMemory();
        return nullptr;
    }
    using Create = SDL_Surface* (*)(void*, int, int, int, int, Uint32);
    static const auto next =
        reinterpret_cast<Create>(dlsym(RTLD_NEXT, "SDL_CreateRGBSurfaceWithFormatFrom"));
    return next(pixels, width, height, depth, pitch, format);
}

namespace {

// A window whose generic surface cannot be made: the program's message stays as it is worded,
// SDL's reason comes apart from it, and no window is left open.
TEST(GenericSurface, RefusedItEndsWithTheWindowMessageAndSdlsReasonApart) {
    ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
    refuseGenericSurface.store(true);
    try {
        delete kiv::system::create_window(kWidth, kHeight);
        ADD_FAILURE() << "a window without its generic surface";
    } catch (const kiv::Exception& e) {
        EXPECT_EQ(e.message, "Error could not create Generic Surface");
        EXPECT_EQ(e.reason, "Out of memory");
    }
    refuseGenericSurface.store(false);
    EXPECT_EQ(kivWindow(), nullptr);
    SDL_Quit();
}

// A machine that cannot start the thread which fills in the window's pages ahead still gets the
// whole window: it opens, presents frames and shuts down.
TEST(WindowWithoutThreads, OpensPresentsAndShutsDown) {
    ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
    fourfall::test::RefuseThreads refuse;
    const int refusedBefore = fourfall::test::refusedThreads();
    std::unique_ptr<Surface> frame;
    ASSERT_NO_THROW(frame.reset(kiv::system::create_window(kWidth, kHeight)));
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(fourfall::test::refusedThreads(), refusedBefore) << "no thread was asked for";
    ASSERT_NE(kivWindow(), nullptr);
    for (const uint8_t red : {40, 200}) {
        frame->buffer[kWidth * 5 + 7] = rgb(red, 2, 3).value();
        EXPECT_EQ(kiv::system::copy_surface(*frame), 1);
        EXPECT_EQ(shown(7, 5).r, red);
    }
    EXPECT_EQ(kiv::system::quit_system(), 0);
}

// Where no display can be reached and nobody named a video driver, SDL falls back to a driver that
// shows nothing; that is no window. A driver asked for by name, even one that shows nothing, is
// what the caller wanted and opens.
TEST(NoDisplay, OnlyADriverAskedForByNameMayShowNothing) {
    const struct {
        const char* name;
        const char* environment;  // SDL_VIDEODRIVER, or null for none
        const char* hint;         // SDL's hint of the same name, or null for none
        bool opens;
    } cases[] = {
        {"nothing asked for", nullptr, nullptr, false},
        {"offscreen by name", "offscreen", nullptr, true},
        {"dummy by name", "dummy", nullptr, true},
        {"offscreen through the hint", nullptr, "offscreen", true},
    };
    std::string saved[3];
    const char* const variables[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    for (int i = 0; i < 3; ++i)
        if (const char* old = std::getenv(variables[i])) saved[i] = old;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (c.environment != nullptr)
            setenv("SDL_VIDEODRIVER", c.environment, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, c.hint);
        ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        std::string message, reason;
        try {
            delete kiv::system::create_window(kWidth, kHeight);
        } catch (const kiv::Exception& e) {
            message = e.message;
            reason = e.reason;
        }
        if (c.opens) {
            EXPECT_EQ(message, "");
            EXPECT_NE(kivWindow(), nullptr);
        } else {
            EXPECT_EQ(message, "Error could not create Generic Surface");
            EXPECT_EQ(reason,
                      "No display could be reached; SDL fell back to its offscreen video driver, "
                      "which shows nothing");
            EXPECT_EQ(kivWindow(), nullptr);
        }
        kiv::system::quit_system();
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    for (int i = 0; i < 3; ++i)
        if (saved[i].empty())
            unsetenv(variables[i]);
        else
            setenv(variables[i], saved[i].c_str(), 1);
}

// Timer callbacks record here what they saw; they run on SDL's timer thread.
struct TimerLog {
    std::mutex lock;
    std::vector<Clock::time_point> times;
    std::vector<uint32_t> intervals;

    int count() {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(times.size());
    }
    void record(uint32_t interval) {
        std::lock_guard<std::mutex> guard(lock);
        times.push_back(Clock::now());
        intervals.push_back(interval);
    }
};

// Waits for a condition with a deadline far beyond what a loaded machine needs.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds deadline = 5000ms) {
    const auto end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TimerLog* repeating = nullptr;
uint32_t repeatInterval(uint32_t interval, void* param) {
    EXPECT_EQ(param, nullptr);
    repeating->record(interval);
    return interval;
}

TimerLog* shortThenLong = nullptr;
uint32_t shortThenLongInterval(uint32_t interval, void* /*param*/) {
    shortThenLong->record(interval);
    return 150;
}

TimerLog* once = nullptr;
uint32_t stopAtOnce(uint32_t interval, void* /*param*/) {
    once->record(interval);
    return 0;
}

// A timer that keeps ticking, so that a test can wait for a good while of timer-thread time.
std::atomic<int> clockTicks{0};
uint32_t clockTick(uint32_t interval, void* /*param*/) {
    ++clockTicks;
    return interval;
}

// Lets the timer thread run a further stretch: the clock timer fires n more times.
void letTimersRun(int n) {
    const int target = clockTicks + n;
    ASSERT_TRUE(waitFor([&] { return clockTicks >= target; }));
}

TimerLog* selfRemoving = nullptr;
std::atomic<int> selfRemovingId{0};
std::atomic<int> removedOnCall{0};
std::atomic<int> removeResult{-1};
uint32_t removeItself(uint32_t interval, void* /*param*/) {
    selfRemoving->record(interval);
    // The id may not be known yet on the very first call; the timer then just goes on.
    if (const int id = selfRemovingId; id != 0 && removedOnCall == 0) {
        removeResult = kiv::system::remove_timer(id);
        removedOnCall = selfRemoving->count();
    }
    return interval;
}

// A callback that takes its time: it says when it has begun, and posts an event when it ends, as
// the game's timers do.
std::atomic<bool> slowBegun{false};
std::atomic<bool> slowEnded{false};
std::atomic<bool> slowPosted{false};
uint32_t slowCallback(uint32_t interval, void* /*param*/) {
    slowBegun = true;
    std::this_thread::sleep_for(300ms);
    slowPosted = kiv::event::post_user_event(1);
    slowEnded = true;
    return interval;
}

class Timers : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        clockTicks = 0;
        clock = kiv::system::add_timer(5, clockTick);
        ASSERT_NE(clock, 0);
    }
    void TearDown() override {
        kiv::system::remove_timer(clock);
        EXPECT_EQ(kiv::system::quit_system(), 0);
    }
    int clock = 0;
};

TEST_F(Timers, ACallbackThatReturnsItsIntervalRepeatsAtThatPeriod) {
    TimerLog log;
    repeating = &log;
    const int id = kiv::system::add_timer(20, repeatInterval);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(waitFor([&] { return log.count() >= 5; })) << log.count() << " calls";
    EXPECT_NE(kiv::system::remove_timer(id), 0);
    std::lock_guard<std::mutex> guard(log.lock);
    for (size_t i = 0; i < log.intervals.size(); ++i) EXPECT_EQ(log.intervals[i], 20u);
    // Measured over several periods: one late start of a callback must not make a short gap.
    const auto span = log.times.back() - log.times.front();
    EXPECT_GE(span, (log.times.size() - 1) * 20ms - 10ms);
}

TEST_F(Timers, TheReturnedIntervalIsTheNextPeriod) {
    TimerLog log;
    shortThenLong = &log;
    const int id = kiv::system::add_timer(10, shortThenLongInterval);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(waitFor([&] { return log.count() >= 2; }));
    kiv::system::remove_timer(id);
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_EQ(log.intervals[0], 10u);
    EXPECT_EQ(log.intervals[1], 150u);
    EXPECT_GE(log.times[1] - log.times[0], 120ms) << "the second call came after 10 ms";
}

TEST_F(Timers, ACallbackThatReturnsZeroRunsOnce) {
    TimerLog log;
    once = &log;
    const int id = kiv::system::add_timer(10, stopAtOnce);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(waitFor([&] { return log.count() >= 1; }));
    letTimersRun(20);  // 100 ms and more, ten of its periods
    EXPECT_EQ(log.count(), 1);
    EXPECT_EQ(kiv::system::remove_timer(id), 0) << "an ended timer is not pending";
}

TEST_F(Timers, RemovingTwiceCancelsOnceAndStopsTheCallbacks) {
    TimerLog log;
    repeating = &log;
    const int id = kiv::system::add_timer(10, repeatInterval);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(waitFor([&] { return log.count() >= 1; }));
    EXPECT_NE(kiv::system::remove_timer(id), 0);
    const int calls = log.count();
    EXPECT_EQ(kiv::system::remove_timer(id), 0);
    letTimersRun(20);
    // A call that had begun when the timer was removed was waited for: none comes after.
    EXPECT_EQ(log.count(), calls);
}

// Removing a timer, and shutting down with one still running, wait for a callback that has begun:
// the shutdown tears down the event queue that the callback posts to.
TEST_F(Timers, RemovingATimerAndTheShutdownWaitForARunningCallback) {
    for (const bool byShutdown : {false, true}) {
        SCOPED_TRACE(byShutdown ? "quit_system" : "remove_timer");
        slowBegun = false;
        slowEnded = false;
        slowPosted = false;
        const int id = kiv::system::add_timer(10, slowCallback);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(waitFor([] { return slowBegun.load(); }));
        if (byShutdown) {
            EXPECT_EQ(kiv::system::quit_system(), 0);
            // The event queue was still there when the callback posted to it.
            EXPECT_TRUE(slowPosted) << "the shutdown went on while a callback ran";
            // TearDown removes the clock and shuts down again; both must be harmless.
            ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
        } else {
            EXPECT_NE(kiv::system::remove_timer(id), 0);
            EXPECT_TRUE(slowEnded) << "remove_timer returned while its callback ran";
        }
    }
}

TEST_F(Timers, ACallbackCanRemoveItsOwnTimer) {
    TimerLog log;
    selfRemoving = &log;
    selfRemovingId = 0;
    removedOnCall = 0;
    removeResult = -1;
    const int id = kiv::system::add_timer(10, removeItself);
    ASSERT_NE(id, 0);
    selfRemovingId = id;
    ASSERT_TRUE(waitFor([&] { return removedOnCall != 0; }));
    EXPECT_NE(removeResult, 0);
    letTimersRun(20);
    EXPECT_EQ(log.count(), removedOnCall);
    EXPECT_EQ(kiv::system::remove_timer(id), 0);
}

TEST_F(Timers, UnknownIdsAreAnsweredWithZero) {
    EXPECT_EQ(kiv::system::remove_timer(0), 0);
    EXPECT_EQ(kiv::system::remove_timer(clock + 1000), 0);
    EXPECT_NE(kiv::system::remove_timer(clock), 0);
}

TEST(TimerShutdown, RemovingTimersThatWereNeverAddedIsHarmless) {
    // The shutdown removes both game timers even when no game was started.
    ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
    delete kiv::system::create_window(kWidth, kHeight);
    EXPECT_EQ(kiv::system::remove_timer(0), 0);
    EXPECT_EQ(kiv::system::remove_timer(0), 0);
    EXPECT_EQ(kiv::system::quit_system(), 0);
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(TimerShutdown, QuitSystemStopsTheTimerThread) {
    ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
    clockTicks = 0;
    ASSERT_NE(kiv::system::add_timer(5, clockTick), 0);
    ASSERT_TRUE(waitFor([] { return clockTicks > 0; }));
    EXPECT_EQ(kiv::system::quit_system(), 0);
    EXPECT_EQ(SDL_WasInit(0), 0u) << "a part of SDL is still running";
    const int ticks = clockTicks;
    std::this_thread::sleep_for(50ms);  // ten periods of a timer that must not fire any more
    EXPECT_EQ(clockTicks, ticks);
}

TEST(Ticks, CountMillisecondsSinceStart) {
    ASSERT_EQ(kiv::system::init_system(), 1) << SDL_GetError();
    const uint32_t first = kiv::system::get_ticks();
    const auto start = Clock::now();
    ASSERT_TRUE(waitFor([&] { return Clock::now() - start >= 30ms; }));
    const uint32_t second = kiv::system::get_ticks();
    EXPECT_GE(second - first, 25u);
    EXPECT_LT(second - first, 5000u);
    kiv::system::quit_system();
}

}  // namespace
