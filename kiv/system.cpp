// kiv/system.cpp: the only file that owns the window; it lends the frame to SDL for each transfer.
#include "kiv/system.h"

#include "kiv/assert.h"
#include "kiv/present.h"

#include <SDL.h>
// Where there is no mmap (Windows), there is no advice to fill pages in either.
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace kiv::system {
namespace {

// The engine's byte order: red, green, blue and alpha bytes in this order in memory.
constexpr Uint32 kEngineFormat = SDL_PIXELFORMAT_RGBA32;

// The window, and the thread that fills in the pages of its surface's pixels while the program
// loads and draws its first frame. Those pages are fresh shared memory, and the first write to
// each of their 900 pages would otherwise fault on its own inside the first presentation. The
// filling writes to the window surface, so every use of the window goes through settled(), which
// waits for the filling first: presenting, switching to full screen and back, destroying.
class Window {
  public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window (null when there is none), once nothing else is writing to its surface.
    SDL_Window* settled() {
#ifdef MADV_POPULATE_WRITE
        if (filling_.joinable()) filling_.join();
#endif
        return handle_;
    }

    // Makes handle the window, after the one before was destroyed (settled() gave it).
    void keep(SDL_Window* handle) {
        settled();
        handle_ = handle;
    }

    // Starts filling in the window surface's pages on a thread of their own: only advice, and
    // where the kernel cannot fill pages in on advice (or the C++ library has no std::jthread, as
    // Emscripten's), or no thread can be started, the first presentation takes the faults.
    void startFilling() {
#ifdef MADV_POPULATE_WRITE
        SDL_Surface* video = SDL_GetWindowSurface(settled());
        if (video == nullptr || video->pixels == nullptr) return;
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        if (page == 0) return;
        // madvise wants the start of a page, and SDL's pixels need not begin on one (the dummy
        // driver's do not, nor do X's without shared memory). That page start may lie before
        // SDL's block, where no pointer derived from the block may go, so it is found as a number.
        const auto first = reinterpret_cast<uintptr_t>(video->pixels);
        const uintptr_t begin = first & ~(page - 1);
        const size_t length =
            (first - begin) + static_cast<size_t>(video->pitch) * static_cast<size_t>(video->h);
        try {
            filling_ = std::jthread([begin, length] {
                // The one pointer made from a number: no pointer into SDL's block may reach it.
                // NOLINTNEXTLINE(performance-no-int-to-ptr)
                madvise(reinterpret_cast<void*>(begin), length, MADV_POPULATE_WRITE);
            });
        } catch (const std::system_error&) {
            // No thread to spare: the window works all the same.
        }
#endif
    }

  private:
    SDL_Window* handle_ = nullptr;
#ifdef MADV_POPULATE_WRITE
    std::jthread filling_;
#endif
} window;

// A surface of the window's size in the engine's byte order; it borrows the frame's pixels for
// the length of one transfer.
SDL_Surface* generic = nullptr;
// The generic surface's own pixels, made on first use: the frames the program presents are its
// own, so a window that only ever presents frames never touches a block of its size.
void* genericPixels = nullptr;
int windowWidth = 0;
int windowHeight = 0;
bool fullscreen = false;

// Gives the generic surface its own zeroed pixels if it has none yet.
void use_own_pixels() {
    if (genericPixels != nullptr) return;
    genericPixels = std::calloc(static_cast<size_t>(generic->h), generic->pitch);
    if (genericPixels == nullptr) throw outOfMemory();
    generic->pixels = genericPixels;
}

// Who runs the halves of the copy to the window; null runs both here.
HalvesRunner presentRunner = nullptr;

// Lays the generic surface over black on the window and shows it.
void present_generic() {
#ifdef __EMSCRIPTEN__
    // In a browser SDL's window surface is passed by: it copies each frame once more in script,
    // onto a canvas that some engines draw through their graphics library; the engine puts its
    // own words onto a canvas of its own making (kiv/present_browser.cpp).
    present_on_page(generic);
#else
    SDL_Window* shown = window.settled();
    SDL_Surface* video = SDL_GetWindowSurface(shown);
    if (video == nullptr) return;
    lay_over_black(generic, video, UnusedByte::Alpha, presentRunner);
    SDL_UpdateWindowSurface(shown);
#endif
}

// Why the window cannot be shown on the video driver SDL chose, or empty when it can. SDL falls
// back to a driver that shows nothing (offscreen) where no display can be reached, and a game
// nobody sees would run at full speed until it is killed. Such a driver is what a caller who asked
// for it by name wants, though: the tests run on "dummy".
std::string unseen_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return "";  // SDL's window call then says what is missing
    const bool showsNothing =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    // SDL's hint gives the variable SDL_VIDEODRIVER as well as a value set in the program.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!showsNothing || (asked != nullptr && *asked != '\0')) return "";
    // SDL's own error, if any, is about a driver it tried before; it has nothing to say here.
    return std::string("No display could be reached; SDL fell back to its ") + driver +
           " video driver, which shows nothing";
}

}  // namespace

namespace {

// The game's timers. SDL runs a timer's callback on its own thread and does not wait for one that
// has begun when the timer is removed; such a late call posting to an event queue that the
// shutdown has already torn down locks a destroyed mutex and never returns. So every callback runs
// under one lock, which remove_timer takes too: once it returns, that timer's callback is not
// running and never runs again.
struct TimerSlot {
    uintptr_t serial = 0;  // 0 for a free slot
    SDL_TimerID id = 0;
    TimerCallback callback = nullptr;
};
constexpr int kMaxTimers = 8;
TimerSlot timers[kMaxTimers];
uintptr_t lastTimerSerial = 0;
// Recursive: a callback may remove its own timer.
std::recursive_mutex timerCalls;
// Set while the shutdown removes the timers. SDL calls a callback that outlasts its period again
// the moment it returns, and that call can retake the lock before the waiting shutdown wakes, time
// after time: the shutdown could wait for ever. A call begun while this is set does nothing and
// ends its timer.
std::atomic<bool> timersClosing{false};

// What SDL calls: the timer's own callback, unless the timer was removed meanwhile. A slot is
// found by its serial, never reused, so a late call of a removed timer cannot run a newer one.
Uint32 runTimer(Uint32 interval, void* param) {
    if (timersClosing) return 0;
    const std::lock_guard<std::recursive_mutex> held(timerCalls);
    const auto serial = reinterpret_cast<uintptr_t>(param);
    for (TimerSlot& slot : timers) {
        if (slot.serial != serial) continue;
        const Uint32 next = slot.callback(interval, nullptr);
        // A callback that removed its own timer has emptied the slot already.
        if (next == 0 && slot.serial == serial) slot = TimerSlot{};
        return next;
    }
    return 0;
}

// Removes every timer still running, each after its callback is done.
void removeAllTimers() {
    timersClosing = true;
    {
        const std::lock_guard<std::recursive_mutex> held(timerCalls);
        for (TimerSlot& slot : timers)
            if (slot.serial != 0) remove_timer(slot.id);
    }
    timersClosing = false;
}

}  // namespace

int init_system() {
#ifdef __EMSCRIPTEN__
    // In a page the game takes keys only while its canvas has the focus: a key meant for a button
    // of the page (Escape, Enter, Space) or for another frame is not the game's.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
    // The program's main is its own, not SDL's (SDL's headers are the engine's alone): without
    // this, SDL refuses to start on Windows, which otherwise expects its SDL_main entry.
    SDL_SetMainReady();
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0 ? 1 : 0;
}

const char* path_separators() {
#ifdef _WIN32
    return "/\\";
#else
    return "/";
#endif
}

std::string last_error() {
    return SDL_GetError();
}

video::Surface* create_window(int width, int height) {
    video::Surface* frame = video::newSurface(width, height);
    // Presenting straight through the window system's framebuffer, without a hidden renderer,
    // keeps the one X window the program opened (a test can find it at once).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string reason = unseen_driver();
    SDL_Surface* made = nullptr;
    SDL_Window* madeWindow = nullptr;
    if (reason.empty()) {
        madeWindow = SDL_CreateWindow("[kiv]", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      width, height, 0);
        if (madeWindow != nullptr && SDL_GetWindowSurface(madeWindow) != nullptr)
            made = SDL_CreateRGBSurfaceWithFormatFrom(nullptr, width, height, 32, width * 4,
                                                      kEngineFormat);
        if (made == nullptr) reason = SDL_GetError();
    }
    if (made == nullptr) {
        // Nothing half-made stays behind: no window without its surfaces, no frame.
        if (madeWindow != nullptr) SDL_DestroyWindow(madeWindow);
        delete frame;
        throw Exception("Error could not create Generic Surface", reason);
    }
    generic = made;
    windowWidth = width;
    windowHeight = height;
    window.keep(madeWindow);
    window.startFilling();
    return frame;
}

void set_window_icon(const uint32_t* pixels, int width, int height) {
    SDL_Window* shown = window.settled();
    if (shown == nullptr) return;
    // SDL reads the pixels through a surface that borrows them, and keeps its own copy.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width,
                                                           height, 32, width * 4, kEngineFormat);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(shown, icon);
    SDL_FreeSurface(icon);
}

int copy_surface(video::Surface& surface) {
    const bool locked = SDL_MUSTLOCK(generic) && SDL_LockSurface(generic) == 0;
    KIV_ASSERT(surface.buffer != 0);
    void* own = generic->pixels;
    generic->pixels = surface.buffer;
    if (locked) SDL_UnlockSurface(generic);
    present_generic();
    generic->pixels = own;
    return 1;
}

void share_presentation(HalvesRunner runner) {
    presentRunner = runner;
}

struct Thread {
    SDL_Thread* handle = nullptr;
    void (*work)(void*) = nullptr;
    void* argument = nullptr;
};

Thread* start_thread(const char* name, void (*work)(void* argument), void* argument) {
    auto* thread = new Thread{nullptr, work, argument};
    thread->handle = SDL_CreateThread(
        [](void* data) {
            const Thread& t = *static_cast<const Thread*>(data);
            t.work(t.argument);
            return 0;
        },
        name, thread);
    if (thread->handle != nullptr) return thread;
    delete thread;
    return nullptr;
}

void join_thread(Thread* thread) {
    if (thread == nullptr) return;
    SDL_WaitThread(thread->handle, nullptr);
    delete thread;
}

int quit_system() {
    SDL_Window* closing = window.settled();
    SDL_FreeSurface(generic);
    generic = nullptr;
    std::free(genericPixels);
    genericPixels = nullptr;
    if (closing != nullptr) SDL_DestroyWindow(closing);
    window.keep(nullptr);
    // SDL stops its event queue before its timer thread: no callback may be posting to it then.
    removeAllTimers();
    SDL_Quit();
    return 0;
}

uint32_t get_ticks() {
    return SDL_GetTicks();
}

int add_timer(int interval, TimerCallback callback) {
    // Timers run on SDL's own thread; the timer part is started here, on first use, so that the
    // shutdown stops that thread as well.
    if (SDL_WasInit(SDL_INIT_TIMER) == 0 && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
    const std::lock_guard<std::recursive_mutex> held(timerCalls);
    TimerSlot* slot = nullptr;
    for (TimerSlot& free : timers)
        if (free.serial == 0) {
            slot = &free;
            break;
        }
    if (slot == nullptr) return 0;
    *slot = TimerSlot{++lastTimerSerial, 0, callback};
    // The serial rides in SDL's pointer-sized argument and is never dereferenced.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    void* serial = reinterpret_cast<void*>(static_cast<uintptr_t>(slot->serial));
    slot->id = SDL_AddTimer(static_cast<Uint32>(interval), runTimer, serial);
    if (slot->id == 0) *slot = TimerSlot{};
    return slot->id;
}

int running_timers() {
    const std::lock_guard<std::recursive_mutex> held(timerCalls);
    int running = 0;
    for (const TimerSlot& slot : timers) running += slot.serial != 0;
    return running;
}

int remove_timer(int id) {
    const int cancelled = SDL_RemoveTimer(id) ? 1 : 0;
    // Taking the lock waits for a call of this timer that had begun; once it is let go, the
    // timer is forgotten, and a call that SDL had begun but not yet handed to us does nothing.
    const std::lock_guard<std::recursive_mutex> held(timerCalls);
    for (TimerSlot& slot : timers)
        if (slot.id == id && slot.serial != 0) slot = TimerSlot{};
    return cancelled;
}

void toggle_fullscreen() {
    SDL_Window* resized = window.settled();
    fullscreen = !fullscreen;
    if (SDL_SetWindowFullscreen(resized, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) != 0)
        std::fprintf(stderr, "Could not switch to or from full screen: %s\n", SDL_GetError());
    // The size is only a request to the window system, which may answer with another.
    SDL_SetWindowSize(resized, windowWidth, windowHeight);
}

void* screen_pixels() {
    use_own_pixels();
    if (SDL_MUSTLOCK(generic) && SDL_LockSurface(generic) != 0)
        std::fprintf(stderr, "Could not lock the window's surface: %s\n", SDL_GetError());
    return generic->pixels;
}

void update_screen() {
    use_own_pixels();
    if (SDL_MUSTLOCK(generic)) SDL_UnlockSurface(generic);
    present_generic();
}

SDL_Surface* create_rgba_surface(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kEngineFormat);
}

}  // namespace kiv::system

namespace kiv::video {

void get_rgb(Color color, uint8_t* r, uint8_t* g, uint8_t* b) {
    SDL_GetRGB(color.value(), kiv::system::generic->format, r, g, b);
}

}  // namespace kiv::video
